// Reservations of titles over several days on the today() seam: reserve, a copy returned and held, the lend to
// another refused, the lend to the reserver, a hold expired and the next in the queue; the desk's button, the
// return dialog's line, the list at the start and the window "Rezervace".
#include "data/base/dates.h"
#include "data/lending/circulation.h"
#include "data/lending/renewals.h"
#include "data/lending/reservations.h"
#include "desk/return_dialog.h"
#include "reviews/reservations_window.h"
#include "support/desk.h"
#include "support/gui_test.h"
#include "support/review_windows.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

QVariant value(const QString& sql, const QVariantList& params = {})
{
    return LibraryFixture::scalar(sql, params);
}

// The reservations as stored, "pupil:held copy:last day" in queue order.
QString queue()
{
    return value("SELECT group_concat(ID_Osoby || ':' || ifnull(ID_Media, '-') || ':' || ifnull(Drzet_Do, '-'), ',')"
                 " FROM (SELECT * FROM rezervace ORDER BY ID_Rezervace)")
        .toString();
}

// Two copies of "Hobit" lent to Petr and Ota; Jan and Eva read; "Babička" on the shelf.
struct Library : ReadyLibrary {
    int jan = addCustomer("5.A", "Novák", "Jan");
    int eva = addCustomer("2.B", "Svobodová", "Eva");
    int petr = addCustomer("3.C", "Dvořák", "Petr");
    int ota = addCustomer("4.D", "Král", "Ota");
    int hobit1 = addMedium("Hobit", "Tolkien", "Kniha", 100, "Vypůjčeno");
    int hobit2 = addMedium("Hobit", "Tolkien", "Kniha", 100, "Vypůjčeno");
    int babicka = addMedium("Babička", "Němcová");
    int loan1 = addLoan(petr, hobit1, QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
    int loan2 = addLoan(ota, hobit2, QDate(2026, 12, 1), QDate(2026, 12, 22), "Vypůjčeno");
};

// Takes the loan back in good condition, as the return dialog does; the line about a hold.
QString giveBack(int loan)
{
    Query a, b, c;
    QString reservedFor;
    const std::optional<QString> refusal = returnLoan(
        a, b, c, {.idVypujcky = loan, .title = "Hobit", .returned = today(), .increment = "1"}, "OK", "", &reservedFor);
    if (refusal) return "refused: " + *refusal;
    return reservedFor;
}

// A refusal's text, empty when there was none.
QString text(const std::optional<QString>& refusal)
{
    return refusal.value_or(QString());
}

QString lend(int pupil, int medium)
{
    Query q;
    return text(lendMedium(q, {.idOsoby = pupil,
                               .customerName = "žák",
                               .idMedia = medium,
                               .title = "Hobit",
                               .due = today().addDays(14),
                               .holdDays = 7}));
}

} // namespace

class TestReservations : public GuiTest {
    Q_OBJECT

  private slots:
    void cleanup()
    {
        setToday(QDate(2026, 12, 16));
        GuiTest::cleanup();
    }

    void flowOverDays()
    {
        Library lib;
        const QString x = "Titul \"Hobit\" nelze rezervovat pro ";
        QCOMPARE(text(reserveTitle(lib.jan, lib.hobit1)), QString());
        QCOMPARE(text(reserveTitle(lib.eva, lib.hobit2)), QString());
        QCOMPARE(text(reserveTitle(lib.jan, lib.hobit2)), x + "Jan Novák (5.A): tento titul už má rezervovaný.");
        QCOMPARE(text(reserveTitle(lib.petr, lib.hobit1)), x + "Petr Dvořák (3.C): výtisk tohoto titulu má vypůjčený.");
        QCOMPARE(text(reserveTitle(lib.jan, lib.babicka)),
                 QString("Titul \"Babička\" nelze rezervovat pro Jan Novák (5.A): výtisk je k dispozici, lze ho rovnou "
                         "půjčit."));
        QCOMPARE(queue(), QString("%1:-:-,%2:-:-").arg(lib.jan).arg(lib.eva));
        // Petr cannot extend a title others wait for.
        QCOMPARE(renewLoan({.idVypujcky = lib.loan1, .title = "Hobit", .loanPeriod = "14", .maxRenewals = 2})
                     .refusal.value_or(QString()),
                 QString("Výpůjčku média \"Hobit\" nelze prodloužit: titul si rezervoval jiný žák (Jan Novák (5.A))."));

        // 17.12.: Petr brings his copy back; it is held for Jan, the first in the queue, for 7 days.
        setToday(QDate(2026, 12, 17));
        QCOMPARE(giveBack(lib.loan1), QString("Rezervováno pro Jan Novák (5.A) – odložte stranou"));
        QCOMPARE(queue(), QString("%1:%2:2026-12-24,%3:-:-").arg(lib.jan).arg(lib.hobit1).arg(lib.eva));
        QCOMPARE(lend(lib.eva, lib.hobit1),
                 QString("Médium \"Hobit\" je odloženo pro rezervaci: Jan Novák (5.A) do 24.12.2026. Půjčit ho lze jen "
                         "jemu."));
        // Ota, who has the other copy out, cannot reserve the title.
        QCOMPARE(text(reserveTitle(lib.ota, lib.hobit1)), x + "Ota Král (4.D): výtisk tohoto titulu má vypůjčený.");

        // 24.12. is the last day: the hold stands. 25.12.: it has expired, once, and Eva gets the copy.
        setToday(QDate(2026, 12, 24));
        QCOMPARE(expireHolds(7), QStringList());
        setToday(QDate(2026, 12, 25));
        QCOMPARE(expireHolds(7), QStringList("Rezervace titulu \"Hobit\" pro Jan Novák (5.A) vypršela 24.12.2026; "
                                             "výtisk (kód 1) je nyní odložen pro Eva Svobodová (2.B) do 01.01.2027."));
        QCOMPARE(expireHolds(7), QStringList());
        QCOMPARE(queue(), QString("%1:%2:2027-01-01").arg(lib.eva).arg(lib.hobit1));

        // Eva borrows it: her reservation ends; the copy is lent.
        QCOMPARE(lend(lib.eva, lib.hobit1), QString());
        QCOMPARE(queue(), QString());
        QCOMPARE(value("SELECT Stav FROM media WHERE ID_Media = ?", {lib.hobit1}).toString(), QString("Vypůjčeno"));
        // A copy returned with nobody waiting goes back to the shelf.
        QCOMPARE(giveBack(lib.loan2), QString());
    }

    // Lending any copy of the title to the reserver ends his reservation, and the copy held for him goes to the
    // next; a removed pupil or the last copy removed takes the reservations with it.
    void lendToReserverAndRemovals()
    {
        Library lib;
        QCOMPARE(text(reserveTitle(lib.jan, lib.hobit1)), QString());
        QCOMPARE(text(reserveTitle(lib.eva, lib.hobit1)), QString());
        QCOMPARE(giveBack(lib.loan1), QString("Rezervováno pro Jan Novák (5.A) – odložte stranou"));
        QCOMPARE(giveBack(lib.loan2), QString("Rezervováno pro Eva Svobodová (2.B) – odložte stranou"));
        QCOMPARE(lend(lib.jan, lib.hobit2), // Eva's copy: refused
                 QString("Médium \"Hobit\" je odloženo pro rezervaci: Eva Svobodová (2.B) do 23.12.2026. Půjčit ho lze "
                         "jen jemu."));
        QCOMPARE(lend(lib.jan, lib.hobit1), QString());
        QCOMPARE(queue(), QString("%1:%2:2026-12-23").arg(lib.eva).arg(lib.hobit2));

        QCOMPARE(text(reserveTitle(lib.ota, lib.hobit1)), QString());
        QCOMPARE(reservationsEndedByRemovingPupil(lib.ota),
                 QStringList("Rezervace titulu \"Hobit\" pro Ota Král (4.D) bude zrušena."));
        LibraryFixture::exec("DELETE FROM zakaznici WHERE ID_Osoby = ?", {lib.ota});
        QCOMPARE(queue(), QString("%1:%2:2026-12-23").arg(lib.eva).arg(lib.hobit2));
        QCOMPARE(reservationsEndedByRemovingMedium(lib.hobit2),
                 QStringList("Výtisk je odložen pro Eva Svobodová (2.B); rezervace počká na jiný výtisk."));
        LibraryFixture::exec("DELETE FROM media WHERE ID_Media = ?", {lib.hobit2});
        QCOMPARE(queue(), QString("%1:-:-").arg(lib.eva));
        QCOMPARE(reservationsEndedByRemovingMedium(lib.hobit1),
                 QStringList("Rezervace titulu \"Hobit\" pro Eva Svobodová (2.B) bude zrušena (jiný výtisk titulu "
                             "není)."));
        LibraryFixture::exec("DELETE FROM historie");
        LibraryFixture::exec("DELETE FROM media WHERE ID_Media = ?", {lib.hobit1});
        QCOMPARE(queue(), QString());
    }

    // At the desk: "Rezervovat" on "Půjčit", the return dialog's line, and the window "Rezervace" with its cancel.
    void atTheDesk()
    {
        Library lib;
        TFHlavni desk;
        startDesk(desk);
        control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(0);
        QVERIFY(desk.Query1.locate("ID_Osoby", lib.jan));
        control<QCheckBox>(&desk, "CheckBox2")->click(); // the lent media listed too
        QVERIFY(desk.Query2.locate("ID_Media", lib.hobit2));
        press(&desk, "btnRezervovat");
        QCOMPARE(labelText(&desk, "lblSken"), QString("Rezervováno: titul \"Hobit\" pro Jan Novák (5.A)."));
        QCOMPARE(queue(), QString("%1:-:-").arg(lib.jan));

        control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(1);
        QVERIFY(desk.Query1.locate("ID_Osoby", lib.petr));
        QVERIFY(desk.Query3.locate("ID_Vypujcky", lib.loan1));
        boxes().answer(true);
        QVERIFY(inWindow<TFVratit>(control<QPushButton>(&desk, "btnVrat"),
                                   [&](TFVratit* dialog) { control<QPushButton>(dialog, "Button1")->click(); }));
        QCOMPARE(boxLines(boxes().take()),
                 boxLine(msg::Kind::Information, "Rezervováno pro Jan Novák (5.A) – odložte stranou"));

        QVERIFY(inWindow<TFRezervace>(control<QPushButton>(&desk, "btnRezervace"), [&](TFRezervace* w) {
            auto* table = control<QTableWidget>(w, "tblRezervace");
            QCOMPARE(table->rowCount(), 1);
            QStringList row;
            for (int c = 0; c < table->columnCount(); ++c)
                row << table->item(0, c)->text();
            QCOMPARE(row,
                     QStringList({"Hobit (Tolkien)", "1", "Jan Novák (5.A)", "16.12.2026", "kód 1 do 23.12.2026"}));
            boxes().answer(true);
            boxes().answer(true);
            press(w, "btnZrusit");
            QCOMPARE(boxLines(boxes().take()),
                     boxLine(msg::Kind::Confirmation, "Opravdu chcete zrušit rezervaci titulu \"Hobit (Tolkien)\" pro "
                                                      "Jan Novák (5.A)?") +
                         "\n" + boxLine(msg::Kind::Information, "Výtisk (kód 1) lze půjčovat."));
            QVERIFY(table->isHidden());
            QVERIFY(!control<QPushButton>(w, "btnZrusit")->isEnabled());
        }));
        QCOMPARE(queue(), QString());
    }

    // A hold past its last day is listed once at the desk's start, and its copy goes to the next pupil.
    void expiryListedAtTheStart()
    {
        Library lib;
        QCOMPARE(text(reserveTitle(lib.jan, lib.hobit1)), QString());
        QCOMPARE(text(reserveTitle(lib.eva, lib.hobit1)), QString());
        setToday(QDate(2026, 12, 5));
        QCOMPARE(giveBack(lib.loan1), QString("Rezervováno pro Jan Novák (5.A) – odložte stranou"));
        setToday(QDate(2026, 12, 16));
        boxes().answer(true);
        TFHlavni desk;
        startDesk(desk, boxes());
        QCOMPARE(
            boxLines(boxes().take()),
            boxLine(msg::Kind::Information,
                    "Odložené rezervované výtisky, které si nikdo nevyzvedl:\n\nRezervace titulu \"Hobit\" pro Jan "
                    "Novák (5.A) vypršela 12.12.2026; výtisk (kód 1) je nyní odložen pro Eva Svobodová (2.B) do "
                    "23.12.2026."));
        QCOMPARE(queue(), QString("%1:%2:2026-12-23").arg(lib.eva).arg(lib.hobit1));
    }
};

QTEST_MAIN(TestReservations)
#include "test_reservations.moc"
