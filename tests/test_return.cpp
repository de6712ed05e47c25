// Taking a loan back: the outcome table of fines, the return dialog driven through its controls, its
// refusals (nothing written), and a loan's way from "Půjčit" through "Vrátit" to its fine and the debt block.
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/lending/return_fines.h"
#include "desk/main_window.h"
#include "desk/return_dialog.h"
#include "support/desk.h"
#include "support/fixture.h"
#include "support/gui_test.h"
#include "ui/data_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <limits>

namespace {

const QDate kToday(2026, 12, 16);

// What happened in the return dialog.
struct DialogRun {
    bool opened = false;
    bool initialStateRight = false;
    bool openAfterOk = false;
};

// Presses "&Vrátit", picks the condition, types the fine (when the box takes it) and presses "&OK"; a dialog
// that is still open afterwards is cancelled, so no test can hang on it.
DialogRun returnLoan(TFHlavni& w, const QString& condition, const QString& fine)
{
    // The modal handler is set up before the click on btnVrat opens the dialog, so it is in place
    // when the dialog appears, and every path through it leaves the dialog closed.
    DialogRun run;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TFVratit*>(modal);
        // Any other modal, such as a message box, is closed untouched and opened stays false, so a
        // caller checking opened fails instead of waiting.
        if (!dialog) {
            modal->close();
            return;
        }
        run.opened = true;
        auto* combo = control<QComboBox>(*dialog, "ComboBox1");
        auto* edit = control<QLineEdit>(*dialog, "Edit1");
        // The expected opening state is condition "OK", with the fine box and its group disabled
        // and the fine box empty; it is recorded before anything is changed.
        run.initialStateRight = combo->currentText() == "OK" && !edit->isEnabled() && edit->text().isEmpty() &&
                                !control<QGroupBox>(*dialog, "GroupBox1")->isEnabled();
        // findText gives -1 for a text not in the list, which would clear the selection; callers
        // pass only the three fixed items "OK", "Poškozeno" and "Zničeno".
        combo->setCurrentIndex(combo->findText(condition));
        // The fine is typed only when the box is enabled, so for "OK" and "Zničeno" the fine
        // argument is never entered; keyClicks appends, and the box starts empty.
        if (edit->isEnabled()) QTest::keyClicks(edit, fine);
        QTest::mouseClick(control<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
        // Read right after OK: a dialog still visible means the return was refused and left open
        // for a correction, while a hidden one means it was accepted.
        run.openAfterOk = dialog->isVisible();
        // Button2 cancels the refused dialog so the caller's data checks see only what the OK
        // press wrote.
        if (dialog->isVisible()) QTest::mouseClick(control<QPushButton>(*dialog, "Button2"), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(w, "btnVrat"), Qt::LeftButton);
    return run;
}

// The column name is spliced into the SQL text because a column cannot be a bound parameter, while
// the loan id is bound; an unset column such as Datum_Vrac on an open loan comes back as a null
// QVariant.
QVariant loanField(int id, const char* column)
{
    return LibraryFixture::scalar(QStringLiteral("SELECT %1 FROM historie WHERE ID_Vypujcky = ?").arg(column), {id});
}

QString mediumStatus(int id)
{
    return LibraryFixture::scalar("SELECT Stav FROM media WHERE ID_Media = ?", {id}).toString();
}

} // namespace

// Each private slot runs as one QtTest case, and each slot ending in _data supplies the rows for
// the slot of the same name without that suffix.
class TestReturn : public GuiTest {
    Q_OBJECT
  private slots:
    // An input of "x" is one the row's case must never read: an "x" that got parsed would be
    // refused as "'x' is not a valid integer value" and the row would fail.
    void outcomeTable_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<qint64>("daysLate");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QString>("fine");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("fineWritten");
        QTest::addColumn<int>("debtIncrease");
        QTest::addColumn<bool>("destroyed");
        // The increment is read only for a late loan, the fine only for "Poškozeno", the price only for
        // "Zničeno".
        // clang-format off
        QTest::newRow("OK on the due date") << "OK" << 0LL << "x" << "x" << "x" << "OK" << 0LL << 0 << false;
        // A day late at 2 a day writes a fine of 1 × 2 = 2, yet the debt does not grow, since no
        // condition other than "OK" is involved.
        QTest::newRow("OK a day late, increment 2") << "OK" << 1LL << "2" << "x" << "x" << "Opožděně" << 2LL << 0 << false;
        QTest::newRow("Poškozeno on time") << "Poškozeno" << 0LL << "x" << "30" << "x" << "Poškozeno" << 30LL << 30 << false;
        // The written fine is 3 days × 1 + 50 = 53, but the debt grows only by the damage fine of
        // 50, not by the lateness part.
        QTest::newRow("Poškozeno 3 late, 1, 50") << "Poškozeno" << 3LL << "1" << "50" << "x" << "Poškozeno&Opožděně" << 53LL << 50 << false;
        QTest::newRow("Poškozeno, fine 0") << "Poškozeno" << 0LL << "x" << "0" << "x" << "Poškozeno" << 0LL << 0 << false;
        // The fine limit is inclusive: 1000000 passes here, while 1000001 is refused in
        // outcomeRefusals.
        QTest::newRow("Poškozeno, fine at the limit") << "Poškozeno" << 0LL << "x" << "1000000" << "x" << "Poškozeno" << 1000000LL << 1000000 << false;
        // The increment limit of 10000 is inclusive as well; 10001 is refused among the refusals.
        QTest::newRow("OK a day late, increment at the limit") << "OK" << 1LL << "10000" << "x" << "x" << "Opožděně" << 10000LL << 0 << false;
        // A price of 0 still marks the medium destroyed, and chargesDebt is still true although
        // the debt rises by 0.
        QTest::newRow("Zničeno, price 0") << "Zničeno" << 0LL << "x" << "x" << "0" << "Zničeno" << 0LL << 0 << true;
        QTest::newRow("Zničeno on time, 150") << "Zničeno" << 0LL << "x" << "x" << "150" << "Zničeno" << 150LL << 150 << true;
        // The fine is 2 days × 5 + 150 = 160, while the debt grows only by the price of 150.
        QTest::newRow("Zničeno 2 late, 5, 150") << "Zničeno" << 2LL << "5" << "x" << "150" << "Zničeno&Opožděně" << 160LL << 150 << true;
        // The price takes a decimal comma under the Czech default locale set in outcomeTable;
        // 199,90 rounds to 200, and both the fine and the debt use the rounded value.
        QTest::newRow("Zničeno, price 199,90") << "Zničeno" << 0LL << "x" << "x" << "199,90" << "Zničeno" << 200LL << 200 << true;
        // Half rounds up, 99,5 giving 100, while the next row's 99,49 rounds down to 99.
        QTest::newRow("Zničeno, price 99,5 half up") << "Zničeno" << 0LL << "x" << "x" << "99,5" << "Zničeno" << 100LL << 100 << true;
        QTest::newRow("Zničeno, price 99,49") << "Zničeno" << 0LL << "x" << "x" << "99,49" << "Zničeno" << 99LL << 99 << true;
        // days x increment beyond 32 bits stays exact
        QTest::newRow("lateness in 64 bits") << "Poškozeno" << 3000000LL << "10000" << "7" << "x" << "Poškozeno&Opožděně" << 30000000007LL << 7 << false;
        // clang-format on
    }

    // Only the inputs are fetched; QTEST compares each result with the expected column of the same
    // name.
    void outcomeTable()
    {
        QFETCH(QString, condition);
        QFETCH(qint64, daysLate);
        QFETCH(QString, increment);
        QFETCH(QString, fine);
        QFETCH(QString, price);
        // The price parsing depends on the default locale: with Czech, "199,90" is a number. The
        // default stays set for the rest of the process.
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
        const ReturnOutcome out = returnOutcome(condition, daysLate, increment, fine, price);
        QTEST(out.status, "status");
        // QTEST needs the value's type to match the column's qint64 exactly, hence the explicit
        // qint64{}.
        QTEST(qint64{out.fine}, "fineWritten");
        QTEST(out.debtIncrease, "debtIncrease");
        QTEST(out.destroyed, "destroyed");
        // chargesDebt follows the condition alone: true for "Poškozeno" and "Zničeno", even when
        // the amount added is 0.
        QCOMPARE(out.chargesDebt, condition != "OK");
    }

    void outcomeRefusals_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<qint64>("daysLate");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QString>("fine");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("empty fine") << "Poškozeno" << 0LL << "1" << "" << "" << "'' is not a valid integer value";
        // The text is not trimmed, so a trailing space makes the whole value invalid.
        QTest::newRow("fine with a space") << "Poškozeno" << 0LL << "1" << "50 " << "" << "'50 ' is not a valid integer value";
        // The increment is read here only because the loan is a day late; on time, "dva" would
        // never be parsed.
        QTest::newRow("increment, late") << "OK" << 1LL << "dva" << "" << "" << "'dva' is not a valid integer value";
        QTest::newRow("empty price") << "Zničeno" << 0LL << "1" << "" << "" << "'' is not a valid integer value";
        // Both the increment "x" and the price "abc" are invalid, and the message names 'abc',
        // which shows the price is parsed before the increment.
        QTest::newRow("price before increment") << "Zničeno" << 2LL << "x" << "" << "abc" << "'abc' is not a valid integer value";
        // clang-format on
        // Money out of its range: a minus sign or a few digits too many is refused, naming the field.
        const QString fineRange = "Pokuta za poškození: Částka musí být od 0 do 1000000 Kč!";
        const QString priceRange = "Cena: Částka musí být od 0 do 1000000 Kč!";
        // Each range message starts with the field's label, so the desk can show which box holds
        // the bad amount.
        const QString incrementRange = "K dluhu denně přičítat: Částka musí být od 0 do 10000 Kč!";
        // clang-format off
        QTest::newRow("negative fine") << "Poškozeno" << 0LL << "1" << "-50" << "" << fineRange;
        // One above the inclusive limit of 1000000.
        QTest::newRow("fine over the limit") << "Poškozeno" << 0LL << "1" << "1000001" << "" << fineRange;
        // Eleven digits do not fit 32 bits, yet the refusal is the range message and not a
        // conversion error.
        QTest::newRow("fine of eleven digits") << "Poškozeno" << 0LL << "1" << "99999999999" << "" << fineRange;
        QTest::newRow("negative price") << "Zničeno" << 0LL << "1" << "" << "-100" << priceRange;
        // Half a crown above the limit is refused, whichever way it would round.
        QTest::newRow("price over the limit") << "Zničeno" << 0LL << "1" << "" << "1000000,5" << priceRange;
        QTest::newRow("price of eleven digits") << "Zničeno" << 0LL << "1" << "" << "99999999999" << priceRange;
        QTest::newRow("negative increment") << "OK" << 1LL << "-5" << "" << "" << incrementRange;
        // Being 2 days late makes the increment count even under "Poškozeno"; the fine of 5 is
        // valid, so the increment is what gets refused.
        QTest::newRow("increment over the limit") << "Poškozeno" << 2LL << "10001" << "5" << "" << incrementRange;
        // 2147483647 is the largest 32-bit integer; it parses, but the range check still refuses
        // it.
        QTest::newRow("increment of 32 bits") << "Zničeno" << 1LL << "2147483647" << "" << "150" << incrementRange;
        // clang-format on
        // clang-format off
        QTest::newRow("typed condition") << "ok" << 0LL << "1" << "" << "" << "Neznámý stav vráceného média: 'ok'";
        // clang-format on
    }

    void outcomeRefusals()
    {
        QFETCH(QString, condition);
        QFETCH(qint64, daysLate);
        QFETCH(QString, increment);
        QFETCH(QString, fine);
        QFETCH(QString, price);
        // Every row must throw: returning normally reaches QFAIL, and the caught AppError's
        // message is compared with the row's error.
        try {
            returnOutcome(condition, daysLate, increment, fine, price);
            QFAIL("accepted");
        } catch (const AppError& e) {
            QTEST(e.message(), "error");
        }
    }

    void latenessAndDebt()
    {
        QCOMPARE(lateDays(QDate(2026, 12, 16), QDate(2026, 12, 16)), 0);
        // The first argument is the due date: due four days after today counts as 0, never a
        // negative lateness.
        QCOMPARE(lateDays(QDate(2026, 12, 20), QDate(2026, 12, 16)), 0);
        // Due sixteen days before today gives 16 days late.
        QCOMPARE(lateDays(QDate(2026, 11, 30), QDate(2026, 12, 16)), 16);
        // A negative increment lowers the debt with no floor at zero: 7 + (-20) = -13.
        QCOMPARE(raisedDebt(7, -20), -13);
        // Adding up to exactly the 32-bit maximum stays exact.
        QCOMPARE(raisedDebt(std::numeric_limits<int32_t>::max() - 1, 1), std::numeric_limits<int32_t>::max());
        // One past the 32-bit maximum throws ConversionError instead of wrapping to a negative
        // debt.
        QVERIFY_THROWS_EXCEPTION(ConversionError, raisedDebt(std::numeric_limits<int32_t>::max(), 1));
    }

    // The dialog's controls: its caption, its three fixed items, and the fine box only for "Poškozeno".
    void dialogControls()
    {
        ReadyLibrary f({.today = kToday});
        const int who = f.addCustomer("4.B", "Malá", "Eva");
        const int m = f.addMedium("Ostrov", "Autor", "Kniha", 150, "Vypůjčeno");
        // The loan is due in four days, so it is not late and still listed as "Vypůjčeno".
        const int loan = f.addLoan(who, m, kToday.addDays(-10), kToday.addDays(4), "Vypůjčeno");
        TFHlavni w;
        startDesk(w, boxes());
        // The start must show no message box; describe() lists any that appeared so the failure
        // says which.
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));

        // editable starts true and defaultOk false, so if the handler never ran, those checks fail
        // instead of passing on defaults.
        struct Seen {
            QString title;
            QStringList items;
            bool editable = true, defaultOk = false, enabledForDamage = false, disabledAgain = false;
            QString keptText;
        } seen;
        whenModal([&](QWidget* modal) {
            seen.title = modal->windowTitle();
            auto* combo = control<QComboBox>(*modal, "ComboBox1");
            for (int i = 0; i < combo->count(); ++i)
                seen.items << combo->itemText(i);
            seen.editable = combo->isEditable();
            seen.defaultOk = control<QPushButton>(*modal, "Button1")->isDefault();
            auto* edit = control<QLineEdit>(*modal, "Edit1");
            auto* box = control<QGroupBox>(*modal, "GroupBox1");
            // Index 1 is "Poškozeno", as the items check below confirms.
            combo->setCurrentIndex(1);
            seen.enabledForDamage = edit->isEnabled() && box->isEnabled();
            QTest::keyClicks(edit, "30");
            // Index 2, "Zničeno", disables the box again, but the typed "30" stays in it; the last
            // dialog row in returnsThroughTheDialog shows such a leftover fine is not charged.
            combo->setCurrentIndex(2);
            seen.disabledAgain = !edit->isEnabled() && !box->isEnabled();
            seen.keptText = edit->text();
            QTest::keyClick(modal, Qt::Key_Escape); // Esc is Cancel
        });
        QTest::mouseClick(control<QPushButton>(w, "btnVrat"), Qt::LeftButton);
        QCOMPARE(seen.title, QString("Vrátit"));
        QCOMPARE(seen.items, QStringList({"OK", "Poškozeno", "Zničeno"}));
        QVERIFY(!seen.editable);
        QVERIFY(seen.defaultOk);
        QVERIFY(seen.enabledForDamage);
        QVERIFY(seen.disabledAgain);
        QCOMPARE(seen.keptText, QString("30"));
        // The desk's FVratit pointer is cleared once the dialog closes, so a later return builds a
        // fresh dialog.
        QVERIFY(!w.FVratit); // released when closed
        // Esc wrote nothing: the loan is still out and listed.
        QCOMPARE(loanField(loan, "Stav").toString(), QString("Vypůjčeno"));
        QVERIFY(loanField(loan, "Datum_Vrac").isNull());
        QCOMPARE(mediumStatus(m), QString("Vypůjčeno"));
        // The loan is still listed, so the return button stays enabled.
        QVERIFY(control<QPushButton>(w, "btnVrat")->isEnabled());
        QVERIFY(boxes().shown().isEmpty());
    }

    // The price column is a QVariant so the medium's price can be stored as an integer, a
    // fractional number, text or NULL; the debt column counts from a starting debt of 7.
    void returnsThroughTheDialog_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("daysLate");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QString>("fine");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qlonglong>("fineWritten");
        QTest::addColumn<int>("debt"); // the customer starts at 7
        QTest::addColumn<QString>("medium");
        // clang-format off
        QTest::newRow("OK on the due date") << "OK" << 0 << "2" << "" << QVariant(150) << "OK" << 0LL << 7 << "Nepůjčeno";
        QTest::newRow("OK a day late") << "OK" << 1 << "2" << "" << QVariant(150) << "Opožděně" << 2LL << 7 << "Nepůjčeno";
        // The loan gets 3 × 1 + 50 = 53, and the debt goes from 7 to 7 + 50 = 57.
        QTest::newRow("Poškozeno 3 late") << "Poškozeno" << 3 << "1" << "50" << QVariant(150) << "Poškozeno&Opožděně" << 53LL << 57 << "Nepůjčeno";
        // A destroyed medium keeps the status "Zničeno" instead of going back to "Nepůjčeno", and
        // the debt becomes 7 + 150 = 157.
        QTest::newRow("Zničeno on time") << "Zničeno" << 0 << "5" << "" << QVariant(150) << "Zničeno" << 150LL << 157 << "Zničeno";
        // The fine is 2 × 5 + 150 = 160, but the debt rises only by the price, giving 157.
        QTest::newRow("Zničeno 2 late") << "Zničeno" << 2 << "5" << "" << QVariant(150) << "Zničeno&Opožděně" << 160LL << 157 << "Zničeno";
        // A stored price of 199.9 rounds to 200, and the debt becomes 7 + 200 = 207.
        QTest::newRow("Zničeno, price 199.9") << "Zničeno" << 0 << "5" << "" << QVariant(199.9) << "Zničeno" << 200LL << 207 << "Zničeno";
        // A price stored as the text "120" is parsed like a typed one.
        QTest::newRow("Zničeno, price text 120") << "Zničeno" << 0 << "5" << "" << QVariant("120") << "Zničeno" << 120LL << 127 << "Zničeno";
        // A fine typed for "Poškozeno" and left behind when the condition goes back to "OK" is ignored.
        QTest::newRow("fine typed, then OK") << "OK" << 0 << "1" << "30" << QVariant(150) << "OK" << 0LL << 7 << "Nepůjčeno";
        // clang-format on
    }

    void returnsThroughTheDialog()
    {
        QFETCH(QString, condition);
        QFETCH(int, daysLate);
        QFETCH(QString, increment);
        QFETCH(QString, fine);
        QFETCH(QVariant, price);
        // Each usualSettings row sets the daily increment, which is used both by the start's daily
        // charging and by the lateness part of the written fine.
        ReadyLibrary f({.today = kToday, .settings = usualSettings(increment)}); // every overdue day is charged already
        const int first = f.addCustomer("1.A", "Adámek", "Petr");
        const int who = f.addCustomer("4.B", "Malá", "Eva", 7);
        const int m = f.addMedium("Ostrov", "Autor", "Kniha", price, "Vypůjčeno");
        const int other = f.addMedium("Babička", "Autor", "Kniha", 90, "Nepůjčeno");
        const int loan = f.addLoan(who, m, kToday.addDays(-20), kToday.addDays(-daysLate), "Vypůjčeno");
        // A closed loan of the first customer on another medium; the empty loan list checked at
        // the end shows the desk lists only this customer's open loans.
        f.addLoan(first, other, kToday.addDays(-30), kToday.addDays(-20), "OK", kToday.addDays(-21), 0);
        TFHlavni w;
        startDesk(w, boxes());
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        auto* customers = control<DBGrid>(w, "DBGrid1");
        customers->selectRow(1); // the customer is not the first in the list
        QCOMPARE(w.Query1.integer("ID_Osoby"), who);
        // 7 shows the start added nothing, so later debt changes come from the return alone.
        QCOMPARE(debtOf(who), 7); // the start charged nothing more

        DialogRun run;
        // returnLoan never types under "OK" because the box is disabled there, so this row needs
        // its own handler that types under "Poškozeno" first.
        if (condition == "OK" && !fine.isEmpty()) {
            // Typed under "Poškozeno", then "OK" chosen again.
            whenModal([&](QWidget* modal) {
                run.opened = true;
                auto* combo = control<QComboBox>(*modal, "ComboBox1");
                // Index 1 ("Poškozeno") enables the box for typing; index 0 ("OK") then disables
                // it with the text still in it.
                combo->setCurrentIndex(1);
                QTest::keyClicks(control<QLineEdit>(*modal, "Edit1"), fine);
                combo->setCurrentIndex(0);
                QTest::mouseClick(control<QPushButton>(*modal, "Button1"), Qt::LeftButton);
                run.openAfterOk = modal->isVisible();
                // A refused dialog would otherwise stay open; closing it keeps the test from
                // waiting.
                if (modal->isVisible()) modal->close();
            });
            QTest::mouseClick(control<QPushButton>(w, "btnVrat"), Qt::LeftButton);
        } else {
            run = returnLoan(w, condition, fine);
            // The opening state is checked only on the returnLoan path, since the other handler
            // changes the condition before looking.
            QVERIFY(run.initialStateRight);
        }
        QVERIFY(run.opened);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        // A dialog hidden right after OK means the return was accepted.
        QVERIFY(!run.openAfterOk);

        QTEST(loanField(loan, "Stav").toString(), "status");
        QTEST(loanField(loan, "Pokuta").toLongLong(), "fineWritten");
        // The return date is written as today's date in ISO form.
        QCOMPARE(loanField(loan, "Datum_Vrac").toString(), QString("2026-12-16"));
        QTEST(debtOf(who), "debt");
        QTEST(mediumStatus(m), "medium");

        // The desk is back on the same customer, with his new debt, and the returned loan has left the list.
        QCOMPARE(w.Query1.integer("ID_Osoby"), who);
        // Label17 shows the debt as a plain number, taken again from the stored row.
        QCOMPARE(control<QLabel>(w, "Label17")->text(), QString::number(debtOf(who)));
        QVERIFY(!control<QLabel>(w, "Label10")->isHidden()); // "Zákazník nemá nic zapůjčeno"
        // The desk's loan list is read again after the return, and now holds no open loan of this
        // customer.
        QCOMPARE(w.Query3.recordCount(), 0);
        QVERIFY(!control<QPushButton>(w, "btnVrat")->isEnabled());
        // The debt block shows exactly when the debt is above zero; every row here leaves at least
        // 7, so it is shown.
        QCOMPARE(control<QLabel>(w, "Label5")->isHidden(), debtOf(who) <= 0);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("daysLate");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QString>("fine");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<int>("debt");
        QTest::addColumn<QString>("breakage"); // "", "medium gone", "medium update fails", "loan update fails"
        QTest::addColumn<QString>("error");
        // The message used for an empty value, whether it comes from the box or from the stored
        // price.
        const QString empty = "'' is not a valid integer value";
        // clang-format off
        QTest::newRow("empty fine") << "Poškozeno" << 0 << "1" << "" << QVariant(150) << 0 << "" << empty;
        QTest::newRow("fine not a number") << "Poškozeno" << 3 << "1" << "50.-" << QVariant(150) << 0 << "" << "'50.-' is not a valid integer value";
        // Unlike the price, the increment takes no decimal part, so "1,5" is refused.
        QTest::newRow("increment not a number") << "OK" << 2 << "1,5" << "" << QVariant(150) << 0 << "" << "'1,5' is not a valid integer value";
        // A NULL price reaches the parser as an empty value, giving the same message as an empty
        // fine box.
        QTest::newRow("Zničeno, empty price") << "Zničeno" << 0 << "1" << "" << QVariant() << 0 << "" << empty;
        // With the medium row deleted, the price read for "Zničeno" is empty too, so the return is
        // refused before anything is written.
        QTest::newRow("Zničeno, medium gone") << "Zničeno" << 0 << "1" << "" << QVariant(150) << 0 << "medium gone" << empty;
        // The debt must stay as it was, although the price is charged before the increment is read.
        QTest::newRow("Zničeno late, bad increment") << "Zničeno" << 2 << "abc" << "" << QVariant(150) << 40 << "" << "'abc' is not a valid integer value";
        QTest::newRow("negative fine") << "Poškozeno" << 0 << "1" << "-20" << QVariant(150) << 40 << "" << "Pokuta za poškození: Částka musí být od 0 do 1000000 Kč!";
        QTest::newRow("negative price") << "Zničeno" << 0 << "1" << "" << QVariant(-100) << 40 << "" << "Cena: Částka musí být od 0 do 1000000 Kč!";
        // A price stored as an eleven-digit integer gets the price range message, as a typed one
        // would.
        QTest::newRow("price of eleven digits") << "Zničeno" << 0 << "1" << "" << QVariant(99999999999LL) << 40 << "" << "Cena: Částka musí být od 0 do 1000000 Kč!";
        // A debt at the 32-bit maximum plus a fine of 1 sums to 2147483648, which is refused with
        // the conversion message.
        QTest::newRow("debt would overflow") << "Poškozeno" << 0 << "1" << "1" << QVariant(150) << 2147483647 << "" << "'2147483648' is not a valid integer value";
        // A store error in the last statement leaves the debt and the loan written before it undone.
        QTest::newRow("medium update fails") << "Poškozeno" << 3 << "1" << "50" << QVariant(150) << 40 << "medium update fails" << "médium nelze změnit";
        // The trigger fires only on updates that set Pokuta, so only the loan's own update fails.
        QTest::newRow("loan update fails") << "Zničeno" << 0 << "1" << "" << QVariant(150) << 40 << "loan update fails" << "výpůjčku nelze změnit";
        // clang-format on
    }

    void refusalsWriteNothing()
    {
        QFETCH(QString, condition);
        QFETCH(int, daysLate);
        QFETCH(QString, increment);
        QFETCH(QString, fine);
        QFETCH(QVariant, price);
        QFETCH(int, debt);
        QFETCH(QString, breakage);
        ReadyLibrary f({.today = kToday});
        const int who = f.addCustomer("4.B", "Malá", "Eva", debt);
        const int m = f.addMedium("Ostrov", "Autor", "Kniha", price, "Vypůjčeno");
        const int loan = f.addLoan(who, m, kToday.addDays(-20), kToday.addDays(-daysLate), "Vypůjčeno");
        // The medium is deleted before the desk starts, so its lists are read without it.
        if (breakage == "medium gone") LibraryFixture::exec("DELETE FROM media WHERE ID_Media = ?", {m});
        // RAISE(ABORT) makes any update of media fail with its message, which the desk shows as
        // its error.
        if (breakage == "medium update fails")
            LibraryFixture::exec("CREATE TRIGGER lock_media BEFORE UPDATE ON media BEGIN"
                                 " SELECT RAISE(ABORT, 'médium nelze změnit'); END");
        if (breakage == "loan update fails")
            LibraryFixture::exec("CREATE TRIGGER lock_loan BEFORE UPDATE OF Pokuta ON historie BEGIN"
                                 " SELECT RAISE(ABORT, 'výpůjčku nelze změnit'); END");
        TFHlavni w;
        startDesk(w, boxes());
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        // Set after startDesk, so only the return reads this increment; the start ran with the
        // fixture's own settings.
        w.settings.DenniPrirustekDluhu = increment; // as the settings window would set it
        // The status after the start is kept, since it is what the refused return must leave in
        // place.
        const QString loanStatus = loanField(loan, "Stav").toString();
        QCOMPARE(loanStatus, QString("Nevráceno")); // due today or earlier: marked at the start

        // Queues the reply for the one error box, so it does not wait for a click.
        boxes().answer(true);
        const DialogRun run = returnLoan(w, condition, fine);
        QVERIFY(run.opened);
        // take() returns the boxes shown so far and clears them, so later checks start from none.
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QTEST(shown[0].text, "error");
        QVERIFY2(run.openAfterOk, "the dialog stays open for a correction");

        QCOMPARE(loanField(loan, "Stav").toString(), loanStatus);
        QVERIFY(loanField(loan, "Datum_Vrac").isNull());
        QVERIFY(loanField(loan, "Pokuta").isNull());
        QCOMPARE(debtOf(who), debt);
        // For "medium gone" there is no medium row left to check.
        if (breakage != "medium gone") QCOMPARE(mediumStatus(m), QString("Vypůjčeno"));
        QCOMPARE(w.Query3.recordCount(), 1); // still out, still listed
        QVERIFY(control<QPushButton>(w, "btnVrat")->isEnabled());
    }

    // The loan was returned or removed after the list was read: the return writes nothing, says what
    // changed, closes and the lists are read again.
    void returnOfALoanNoLongerOpen_data()
    {
        // Each change is applied after the desk has read its loan list, so the desk still shows
        // the loan as open.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("returned meanwhile") << "UPDATE historie SET Stav = 'OK', Datum_Vrac = '2026-12-15', Pokuta = 0" << "Výpůjčka média \"Ostrov\" už byla vrácena (stav \"OK\").";
        QTest::newRow("loan removed") << "DELETE FROM historie" << "Výpůjčka média \"Ostrov\" už v databázi není.";
        // clang-format on
    }

    void returnOfALoanNoLongerOpen()
    {
        QFETCH(QString, change);
        ReadyLibrary f({.today = kToday});
        const int who = f.addCustomer("4.B", "Malá", "Eva", 7);
        const int m = f.addMedium("Ostrov", "Autor", "Kniha", 150, "Vypůjčeno");
        f.addLoan(who, m, kToday.addDays(-10), kToday.addDays(4), "Vypůjčeno");
        TFHlavni w;
        startDesk(w, boxes());
        QCOMPARE(w.Query3.recordCount(), 1);
        LibraryFixture::exec(change);
        // Every loan row is joined into one text of status, return date and fine; after either
        // change the table holds no row or one with all three set, so any write by the return
        // would alter this value.
        const QVariant loansBefore =
            LibraryFixture::scalar("SELECT group_concat(Stav || '/' || Datum_Vrac || '/' || Pokuta) FROM historie");

        boxes().answer(true);
        // The condition and fine are valid, so the refusal can come only from the loan's changed
        // state.
        const DialogRun run = returnLoan(w, "Poškozeno", "50");
        QVERIFY(run.opened);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QTEST(shown[0].text, "error");
        QVERIFY2(!run.openAfterOk, "nothing is left to correct: the dialog closes");
        QCOMPARE(
            LibraryFixture::scalar("SELECT group_concat(Stav || '/' || Datum_Vrac || '/' || Pokuta) FROM historie"),
            loansBefore);
        // Neither the debt nor the medium was touched: the changes altered only historie.
        QCOMPARE(debtOf(who), 7);
        QCOMPARE(mediumStatus(m), QString("Vypůjčeno"));
        // The loan list as the data is now: nothing out.
        QCOMPARE(w.Query3.recordCount(), 0);
        QVERIFY(!control<QLabel>(w, "Label10")->isHidden()); // "Zákazník nemá nic zapůjčeno"
        QVERIFY(!control<QPushButton>(w, "btnVrat")->isEnabled());
    }

    void returnDateMustBeToday()
    {
        ReadyLibrary f({.today = kToday});
        const int who = f.addCustomer("4.B", "Malá", "Eva");
        const int m = f.addMedium("Ostrov", "Autor", "Kniha", 150, "Vypůjčeno");
        const int loan = f.addLoan(who, m, kToday.addDays(-10), kToday.addDays(4), "Vypůjčeno");
        TFHlavni w;
        startDesk(w, boxes());
        // DTP2 holds the return date; set to yesterday, the return must be refused before any
        // dialog opens.
        auto* picker = control<QDateEdit>(w, "DTP2");
        picker->setDate(kToday.addDays(-1));
        boxes().answer(true);
        bool opened = false;
        QTimer watch; // closes a dialog that must not open, so the test cannot hang on it
        // The timer polls every 10 ms for a modal widget; finding one means the dialog opened when
        // it should not have.
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        watch.start();
        QTest::mouseClick(control<QPushButton>(w, "btnVrat"), Qt::LeftButton);
        watch.stop();
        QVERIFY(!opened);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QCOMPARE(shown[0].text, QString("Datum vrácení musí být dnešní datum 16.12.2026"));
        // After the refusal the picker is set back to today.
        QCOMPARE(picker->date(), kToday);
        QCOMPARE(loanField(loan, "Stav").toString(), QString("Vypůjčeno"));
    }

    // The only medium in the library comes back: the lending list, empty before, lists it for lending.
    void returnedMediumShowsOnAnEmptyLendingList()
    {
        ReadyLibrary f({.today = kToday});
        const int who = f.addCustomer("4.B", "Malá", "Eva");
        const int m = f.addMedium("Ostrov", "Autor", "Kniha", 150, "Vypůjčeno");
        f.addLoan(who, m, kToday.addDays(-10), kToday.addDays(4), "Vypůjčeno");
        TFHlavni w;
        startDesk(w, boxes());
        // The only medium is out, so the lending list is empty and shows its "not found" label.
        QCOMPARE(w.Query2.recordCount(), 0);
        QVERIFY(!control<QLabel>(w, "Label11")->isHidden()); // "Záznam nenalezen"
        QVERIFY(returnLoan(w, "OK", "").opened);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        // After the return the lending list is read again and lists the medium that came back.
        QCOMPARE(w.Query2.recordCount(), 1);
        QCOMPARE(w.Query2.integer("ID_Media"), m);
        QVERIFY(control<QLabel>(w, "Label11")->isHidden());
        // Button8 is the lend button on the lending page; it is enabled now that the list holds a
        // medium.
        QVERIFY(control<QPushButton>(w, "Button8")->isEnabled());
    }

    // A lend that fails in its second statement writes nothing and leaves the list and its medium current,
    // so pressing "&Půjčit" again lends that medium, not a row of a closed list.
    void failedLendKeepsTheList()
    {
        ReadyLibrary f({.today = kToday});
        const int who = f.addCustomer("4.B", "Malá", "Eva");
        // No status is given, so the medium is lendable and the only row in the lending list.
        const int m = f.addMedium("Ostrov", "Autor", "Kniha", 150);
        // The trigger makes the medium update fail after the loan row was inserted.
        LibraryFixture::exec(
            "CREATE TRIGGER lock_media BEFORE UPDATE ON media BEGIN SELECT RAISE(ABORT, 'zamčeno'); END");
        TFHlavni w;
        startDesk(w, boxes());
        control<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
        auto* lend = control<QPushButton>(w, "Button8");
        QVERIFY(lend->isEnabled());
        boxes().answer(true); // the question
        // Two replies are queued: one for the confirming question, one for the error box.
        boxes().answer(true); // the error
        QTest::mouseClick(lend, Qt::LeftButton);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].text, QString("zamčeno"));
        // No loan row is left: the insert before the failed update was undone with it.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM historie").toInt(), 0);
        QCOMPARE(w.Query2.integer("ID_Media"), m);
        QCOMPARE(w.Query2.recordCount(), 1);

        // With the trigger gone, the same button lends the medium still current in the list.
        LibraryFixture::exec("DROP TRIGGER lock_media");
        boxes().answer(true);
        QTest::mouseClick(lend, Qt::LeftButton);
        // This time only the confirming question is shown.
        QCOMPARE(boxes().take().size(), 1);
        QCOMPARE(LibraryFixture::scalar("SELECT ID_Media FROM historie WHERE ID_Osoby = ?", {who}).toInt(), m);
        QCOMPARE(mediumStatus(m), QString("Vypůjčeno"));
    }

    // A loan made on "Půjčit" shows on "Vrátit"; three days late it comes back damaged with a fine of 50: the
    // loan records 53, the debt grows by 50, the medium can be lent again, and its borrower cannot lend.
    void lendThenReturnDamagedLate()
    {
        // lastRun is yesterday, so the first start has no overdue days to charge.
        ReadyLibrary f({.today = kToday, .lastRun = kToday.addDays(-1)});
        const int who = f.addCustomer("4.B", "Malá", "Eva");
        const int friendId = f.addCustomer("4.B", "Novák", "Jan");
        const int m = f.addMedium("Ostrov pokladů", "Stevenson", "Kniha", 150);
        f.addMedium("Babička", "Němcová", "Kniha", 90);
        {
            TFHlavni w;
            startDesk(w, boxes());
            QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
            QCOMPARE(w.Query1.integer("ID_Osoby"), who);
            control<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
            auto* media = control<DBGrid>(w, "DBGrid3");
            // The media are found by title because the grid order is not fixed here.
            for (int row = 0; row < w.Query2.recordCount(); ++row)
                if (media->cellText(row, "Nazev") == "Ostrov pokladů") media->selectRow(row);
            QCOMPARE(w.Query2.integer("ID_Media"), m);
            // DTP1 sets the due date two days ahead.
            control<QDateEdit>(w, "DTP1")->setDate(kToday.addDays(2));
            boxes().answer(true); // "Opravdu chcete medium půjčit?"
            QTest::mouseClick(control<QPushButton>(w, "Button8"), Qt::LeftButton);
            QCOMPARE(boxes().take().size(), 1);
            // At once on "Vrátit": "Vypůjčeno", due on the chosen day.
            auto* loans = control<DBGrid>(w, "DBGrid4");
            QCOMPARE(w.Query3.recordCount(), 1);
            QCOMPARE(loans->cellText(0, "Nazev"), QString("Ostrov pokladů"));
            QCOMPARE(loans->cellText(0, "Stav"), QString("Vypůjčeno"));
            // The due date shows in day.month.year form, two days after today.
            QCOMPARE(loans->cellText(0, "Ma_Vratit"), QString("18.12.2026"));
            QVERIFY(control<QPushButton>(w, "btnVrat")->isEnabled());
            QCOMPARE(mediumStatus(m), QString("Vypůjčeno"));
            // Closing records today as the last run, so the next start charges only days after it.
            w.close(); // the last run is today
        }
        // Three days after the due date: the start charges the three days (increment 1), the customer pays.
        setToday(kToday.addDays(5));
        TFHlavni w;
        startDesk(w, boxes());
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        // The start charges 3 days × 1 = 3.
        QCOMPARE(debtOf(who), 3);
        QCOMPARE(control<DBGrid>(w, "DBGrid4")->cellText(0, "Stav"), QString("Nevráceno"));
        boxes().answer(true); // "Opravdu uhradil dluh 3 Kč?"
        // Button7 pays off the debt after a confirming question.
        QTest::mouseClick(control<QPushButton>(w, "Button7"), Qt::LeftButton);
        QCOMPARE(boxes().take().size(), 1);
        QCOMPARE(debtOf(who), 0);
        QVERIFY(control<QLabel>(w, "Label5")->isHidden());

        const DialogRun run = returnLoan(w, "Poškozeno", "50");
        QVERIFY(run.opened);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        const int loan = LibraryFixture::scalar("SELECT ID_Vypujcky FROM historie WHERE ID_Media = ?", {m}).toInt();
        // The written fine is 3 × 1 + 50 = 53, while the debt, at 0 after paying, grows by 50
        // alone.
        QCOMPARE(loanField(loan, "Stav").toString(), QString("Poškozeno&Opožděně"));
        QCOMPARE(loanField(loan, "Pokuta").toInt(), 53);
        QCOMPARE(debtOf(who), 50);
        QCOMPARE(mediumStatus(m), QString("Nepůjčeno"));
        // The borrower now owes: "Zákazník nemá splaceny dluhy", nothing to lend.
        auto* block = control<QLabel>(w, "Label5");
        QCOMPARE(w.Query1.integer("ID_Osoby"), who);
        QVERIFY(!block->isHidden());
        QCOMPARE(block->text(), QString("Zákazník nemá splaceny dluhy"));
        QVERIFY(!control<QPushButton>(w, "Button8")->isEnabled());
        QCOMPARE(control<QLabel>(w, "Label17")->text(), QString("50"));
        QVERIFY(!control<QLabel>(w, "Label10")->isHidden()); // "Zákazník nemá nic zapůjčeno"
        // Another customer can lend the medium again.
        control<DBGrid>(w, "DBGrid1")->selectRow(1);
        QCOMPARE(w.Query1.integer("ID_Osoby"), friendId);
        QVERIFY(block->isHidden());
        // The returned medium is in the lending list again, and the second customer has no debt,
        // so lending is enabled.
        QVERIFY(w.Query2.locate("ID_Media", m));
        QVERIFY(control<QPushButton>(w, "Button8")->isEnabled());
    }
};

QTEST_MAIN(TestReturn)
#include "test_return.moc"
