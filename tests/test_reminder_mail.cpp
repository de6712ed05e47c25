// "&Konec" with reminders on: the due reminders, and the notices that a reserved title is held, go out through a
// real SMTP server on loopback and are read back from its mailbox; failures are shown so that none is lost; a second
// pass that day delivers none (a notice none ever); servers that never answer or answer late cannot hold the desk.
#include "data/base/dates.h"
#include "data/lending/reservations.h"
#include "data/library/settings_files.h"
#include "desk/main_window.h"
#include "support/desk.h"
#include "support/fixture.h"
#include "support/gui_test.h"
#include "support/mail_server.h"
#include "support/stalling_smtp_server.h"
#include "ui/printing.h"
#include "ui/unsent_reminders_window.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

const QDate kToday(2026, 12, 16);
const QString kSender = QStringLiteral("knihovna@skola.cz");
const QString kFollowUpTail =
    QStringLiteral(".  Jiz vam zacal vzrustat dluh za prodleni navraceni media. Prosime vratte "
                   "medium co nejdrive. Knihovna Lendora");

QStringList settings(bool reminders, const QString& server, bool specific = false)
{
    return {QStringLiteral("14"),
            QStringLiteral("2"),
            reminders ? QStringLiteral("T") : QStringLiteral("F"),
            QStringLiteral("7"),
            kSender,
            server,
            specific ? QStringLiteral("T") : QStringLiteral("F")};
}

// Shows the desk and waits until its activation has run.
bool activate(TFHlavni& w)
{
    w.show();
    return QTest::qWaitFor(
        [&] { return control<QLabel>(w, "lblDatum")->text() == QStringLiteral("Dnešní datum: 16.12.2026"); }, 5000);
}

void pressKonec(TFHlavni& w)
{
    control<QPushButton>(w, "Button1")->click();
}

QString lastRun()
{
    return readLines(kLastRunFile, 1).value(0);
}

int overdueLoan(LibraryFixture& f, const QString& prijmeni, const QString& email, const QString& nazev,
                const QDate& lent, const QDate& due)
{
    const int who = f.addCustomer(QStringLiteral("5.A"), prijmeni, QStringLiteral("Žák"), 0, 0, email);
    return f.addLoan(who, f.addMedium(nazev), lent, due, QStringLiteral("Nevráceno"));
}

struct Expected {
    QString address;
    QString subject;
    QString body;
    int idVypujcky = 0;
};

// Last close six days ago, N = 7: three reminders fall due (a first reminder, the due day, the 14th day),
// and four loans yield none.
QList<Expected> dueDay(LibraryFixture& f)
{
    f.writeLastRun(QDate(2026, 12, 10));
    const int jan = overdueLoan(f, QStringLiteral("Novák"), QStringLiteral("jan@skola.cz"),
                                QStringLiteral("Malý princ"), QDate(2026, 12, 2), QDate(2026, 12, 16));
    const int eva = overdueLoan(f, QStringLiteral("Dvořáková"), QStringLiteral("eva@skola.cz"), QStringLiteral("Řeka"),
                                QDate(2026, 11, 28), QDate(2026, 12, 12));
    const int petr = overdueLoan(f, QStringLiteral("Černý"), QStringLiteral("petr@skola.cz"), QStringLiteral("Ostrov"),
                                 QDate(2026, 11, 18), QDate(2026, 12, 2));
    overdueLoan(f, QStringLiteral("Malá"), QStringLiteral("adam@skola.cz"), QStringLiteral("Hobit"),
                QDate(2026, 11, 22), QDate(2026, 12, 6)); // 10 days overdue: nothing
    overdueLoan(f, QStringLiteral("Bez adresy"), QString(), QStringLiteral("Bez adresy"), QDate(2026, 12, 2),
                QDate(2026, 12, 16)); // no address: nothing
    const int returned = f.addCustomer(QStringLiteral("5.A"), QStringLiteral("Vrácený"), QStringLiteral("Jiří"), 0, 0,
                                       QStringLiteral("jiri@skola.cz"));
    f.addLoan(returned, f.addMedium(QStringLiteral("Vráceno")), QDate(2026, 11, 18), QDate(2026, 12, 2),
              QStringLiteral("OK"), QDate(2026, 12, 9));
    return {
        {QStringLiteral("eva@skola.cz"), QStringLiteral("Upominka nevraceneho media Řeka"),
         QStringLiteral("Dobry den! Dnem 12.12.2026 vam vyprsela vypujcni lhuta media Řeka, zapujceneho dne "
                        "28.11.2026.  "
                        "Pocinaje timto dnem, vam zacal vzrustat dluh za prodleni navraceni média. Prosime "
                        "vratte medium "
                        "co nejdrive. Knihovna Lendora"),
         eva},
        {QStringLiteral("jan@skola.cz"), QStringLiteral("Upominka nevraceneho media Malý princ"),
         QStringLiteral("Dobry den! Dnem 16.12.2026 vam vyprsela vypujcni lhuta media Malý princ, zapujceneho dne "
                        "02.12.2026") +
             kFollowUpTail,
         jan},
        {QStringLiteral("petr@skola.cz"), QStringLiteral("Upominka nevraceneho media Ostrov"),
         QStringLiteral("Dobry den! Dnem 02.12.2026 vam vyprsela vypujcni lhuta media Ostrov, zapujceneho dne "
                        "18.11.2026") +
             kFollowUpTail,
         petr},
    };
}

QStringList texts(const QList<MessageBoxes::Shown>& shown, msg::Kind kind)
{
    QStringList out;
    for (const auto& s : shown)
        if (s.kind == kind) out << s.text;
    out.sort();
    return out;
}

// The body of a reminder due today for a medium lent on 2 December.
QString bodyDueToday(const QString& title)
{
    return QStringLiteral("Dobry den! Dnem 16.12.2026 vam vyprsela vypujcni lhuta media ") + title +
           QStringLiteral(", zapujceneho dne 02.12.2026") + kFollowUpTail;
}

// The text of a PDF file as poppler's pdftotext reads it, with runs of white space made one space.
QString pdfText(const QString& file)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (!reader.waitForFinished(20000) || reader.exitCode() != 0) {
        reader.kill();
        return QStringLiteral("pdftotext failed: ") + reader.errorString();
    }
    return QString::fromUtf8(reader.readAllStandardOutput()).simplified();
}

int recorded()
{
    return LibraryFixture::scalar(QStringLiteral("SELECT count(*) FROM upominky")).toInt();
}

// Runs `action` on the modal window of type W as soon as it is open and `ready` holds (checked every few
// milliseconds, for at most 20 s); then closes the window, whatever the action found, unless told not to.
template <class W>
void whenWindow(
    std::function<void(W*)> action, std::function<bool()> ready = [] { return true; }, bool close = true)
{
    whenModal(
        [action, close](QWidget* modal) {
            const QPointer<W> open(qobject_cast<W*>(modal));
            action(open);
            if (close && open && open->isVisible()) open->close();
        },
        [ready] { return qobject_cast<W*>(QApplication::activeModalWidget()) && ready(); }, 20000);
}

// The reminders listed by the unsent window, read back from its text: address, subject, body and reason.
QList<QStringList> listed(TFNeodeslane* w)
{
    QStringList lines = control<QTextEdit>(w, "Memo1")->toPlainText().split(QLatin1Char('\n'));
    lines.removeFirst(); // the heading
    QList<QStringList> out;
    for (qsizetype i = 0; i + 4 < lines.size(); i += 5) {
        if (!lines[i].isEmpty()) break;
        out << lines.mid(i + 1, 4);
    }
    return out;
}

// Two loans due today: Novák's and Černý's.
void twoDueToday(LibraryFixture& f, const QString& first = QStringLiteral("Kniha A"),
                 const QString& second = QStringLiteral("Kniha B"))
{
    overdueLoan(f, QStringLiteral("Novák"), QStringLiteral("jan@skola.cz"), first, QDate(2026, 12, 2), kToday);
    overdueLoan(f, QStringLiteral("Černý"), QStringLiteral("petr@skola.cz"), second, QDate(2026, 12, 2), kToday);
}

// Presses "&Konec" with `answers` boxes answered OK; the reminders that the unsent window listed, if it opened.
QList<QStringList> pressKonecListingUnsent(TFHlavni& w, MessageBoxes& boxes, int answers)
{
    QList<QStringList> unsent;
    whenWindow<TFNeodeslane>([&](TFNeodeslane* u) { unsent = listed(u); });
    for (int i = 0; i < answers; ++i)
        boxes.answer(true);
    pressKonec(w);
    return unsent;
}

// "Hobit" by Tolkien, its one copy held for Jan until 23.12.2026 and Eva waiting after him; the copy's key.
struct HeldTitle {
    int jan = 0, eva = 0, copy = 0, janReservation = 0;
};
HeldTitle heldForJan(LibraryFixture& f)
{
    HeldTitle h;
    h.jan = f.addCustomer(QStringLiteral("5.A"), QStringLiteral("Novák"), QStringLiteral("Jan"), 0, 0,
                          QStringLiteral("jan@skola.cz"));
    h.eva = f.addCustomer(QStringLiteral("2.B"), QStringLiteral("Svobodová"), QStringLiteral("Eva"), 0, 0,
                          QStringLiteral("eva@skola.cz"));
    h.copy = f.addMedium(QStringLiteral("Hobit"), QStringLiteral("Tolkien"));
    LibraryFixture::exec(QStringLiteral("INSERT INTO rezervace (ID_Osoby, Nazev, Autor, Datum, ID_Media, Drzet_Do)"
                                        " VALUES (?, 'Hobit', 'Tolkien', '2026-12-10', ?, '2026-12-23')"),
                         {h.jan, h.copy});
    h.janReservation = LibraryFixture::scalar(QStringLiteral("SELECT max(ID_Rezervace) FROM rezervace")).toInt();
    LibraryFixture::exec(QStringLiteral("INSERT INTO rezervace (ID_Osoby, Nazev, Autor, Datum)"
                                        " VALUES (?, 'Hobit', 'Tolkien', '2026-12-11')"),
                         {h.eva});
    return h;
}

QString readyBody(int copy, const QString& lastDay)
{
    return QStringLiteral("Dobrý den! Titul „Hobit“ od autora Tolkien, který jste si rezervovali, je pro vás "
                          "připraven v knihovně (výtisk s kódem %1). Držíme ho pro vás do %2 včetně, potom ho dostane "
                          "další zájemce. Knihovna Lendora")
        .arg(LibraryFixture::scalar(QStringLiteral("SELECT Kod FROM media WHERE ID_Media = ?"), {copy}).toString(),
             lastDay);
}

// The day each reservation's pupil was told, "pupil:day" in queue order ("-" for not yet).
QString told()
{
    return LibraryFixture::scalar(QStringLiteral("SELECT group_concat(ID_Osoby || ':' || ifnull(Oznameno, '-'), ',')"
                                                 " FROM (SELECT * FROM rezervace ORDER BY ID_Rezervace)"))
        .toString();
}

} // namespace

#define REQUIRE_SERVER(server) QVERIFY2((server).running(), qPrintable((server).error()))

Q_DECLARE_METATYPE(StallingSmtpServer::Mode)

class TestReminderMail : public GuiTest {
    Q_OBJECT
  private slots:
    void deliversTheDueRemindersOnceADay()
    {
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        f.writeSettings(settings(true, server.address()));
        const QList<Expected> expected = dueDay(f);
        {
            TFHlavni w;
            QVERIFY(activate(w));
            boxes().answer(true);
            pressKonec(w);
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, msg::Kind::Information);
            QCOMPARE(shown[0].text, QStringLiteral("Odesláno upomínek: 3 z 3"));
            QVERIFY(!w.isVisible());
            QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
        }

        const QList<MailServer::Message> mail = server.messages();
        QCOMPARE(mail.size(), expected.size());
        for (int i = 0; i < mail.size(); ++i) {
            const MailServer::Message& m = mail[i];
            QCOMPARE(m.mailFrom, kSender);
            QCOMPARE(m.from, kSender);
            QCOMPARE(m.rcptTo, expected[i].address);
            QCOMPARE(m.to, expected[i].address);
            QCOMPARE(m.subject, expected[i].subject);
            QCOMPARE(m.contentType, QStringLiteral("text/plain"));
            QCOMPARE(m.charset, QStringLiteral("utf-8"));
            QCOMPARE(m.body, expected[i].body.toUtf8());
            QVERIFY2(m.date.startsWith(QStringLiteral("Wed, 16 Dec 2026 ")), qPrintable(m.date));
            // The loan and the day: a copy sent again is known by it.
            QCOMPARE(m.messageId, QStringLiteral("<upominka.%1.2026-12-16@skola.cz>").arg(expected[i].idVypujcky));
            // Headers and body travel as 7-bit text; the Czech letters are encoded, never sent raw.
            QVERIFY(
                std::all_of(m.raw.begin(), m.raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        }
        QVERIFY(mail[0].raw.contains("Subject: =?UTF-8?B?"));

        // A second "&Konec" the same day, after a restart, delivers none.
        {
            TFHlavni w;
            QVERIFY(activate(w));
            pressKonec(w);
            QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(server.messages().size(), 3);

        // Nor does one after a run that sent them but ended before its close recorded the date.
        f.writeLastRun(QDate(2026, 12, 10));
        {
            TFHlavni w;
            QVERIFY(activate(w));
            pressKonec(w);
            QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        }
        QCOMPARE(server.messages().size(), 3);
        QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
        QVERIFY(!boxes().unexpected());
    }

    // Addresses that are not one well-formed address, or that need SMTPUTF8 from a server that does not offer it:
    // the first failure is reported, the rest still goes, and the reminders not sent are listed together at the
    // end, each with its reason. Nothing reaches anyone but the one good address.
    void failuresAreListedSoNoneIsLost()
    {
        MailServer server;
        REQUIRE_SERVER(server);
        ReadyLibrary f({.today = kToday, .lastRun = kToday.addDays(-1), .settings = settings(true, server.address())});
        const QString injected = QStringLiteral("jan@skola.cz\r\nBcc: tajny@skola.cz");
        const QStringList addresses = {injected, "eva>x@skola.cz", "a8@b.cz>, <evil8@x.cz", "žák10@škola.cz",
                                       "petr@skola.cz"};
        for (int i = 0; i < addresses.size(); ++i)
            overdueLoan(f, QStringLiteral("Žák %1").arg(i), addresses[i], QStringLiteral("Kniha %1").arg(i),
                        QDate(2026, 12, 2), kToday);

        TFHlavni w;
        QVERIFY(activate(w));
        const QList<QStringList> unsent = pressKonecListingUnsent(w, boxes(), 2);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QCOMPARE(shown[0].text,
                 QStringLiteral("Odeslání selhalo: Adresa příjemce obsahuje konec řádku nebo jiný řídicí znak."));
        QCOMPARE(shown[1].kind, msg::Kind::Information);
        QCOMPARE(shown[1].text, QStringLiteral("Odesláno upomínek: 1 z 5"));
        QVERIFY(!w.isVisible());

        QCOMPARE(unsent.size(), 4);
        // A line break stored in an address shows as a space, so each reminder keeps its lines.
        QCOMPARE(unsent[0], (QStringList{QStringLiteral("Adresa: jan@skola.cz  Bcc: tajny@skola.cz"),
                                         QStringLiteral("Předmět: Upominka nevraceneho media Kniha 0"),
                                         bodyDueToday(QStringLiteral("Kniha 0")),
                                         QStringLiteral("Neodesláno: Adresa příjemce obsahuje konec řádku nebo "
                                                        "jiný řídicí znak.")}));
        QCOMPARE(unsent[1].mid(0, 3), (QStringList{QStringLiteral("Adresa: eva>x@skola.cz"),
                                                   QStringLiteral("Předmět: Upominka nevraceneho media Kniha 1"),
                                                   bodyDueToday(QStringLiteral("Kniha 1"))}));
        const QStringList reasons = {
            QStringLiteral("Neodesláno: Adresa příjemce \"eva>x@skola.cz\" není platná: obsahuje nepovolený znak „>“."),
            QStringLiteral("Neodesláno: Adresa příjemce \"a8@b.cz>, <evil8@x.cz\" není platná: obsahuje více než "
                           "jednu adresu."),
            QStringLiteral(
                "Neodesláno: SMTP server %1 nepřijímá adresy s písmeny s diakritikou před zavináčem (nenabízí "
                "SMTPUTF8), zpráva na adresu \"žák10@škola.cz\" nebyla odeslána.")
                .arg(server.address())};
        for (int i = 0; i < reasons.size(); ++i)
            QCOMPARE(unsent[i + 1][3], reasons[i]);

        const auto mail = server.messages();
        QCOMPARE(mail.size(), 1);
        QCOMPARE(mail[0].rcptTo, QStringLiteral("petr@skola.cz"));
        QVERIFY(!mail[0].raw.contains("tajny"));
    }

    // A server that offers SMTPUTF8 gets an address with Czech letters before the @.
    void internationalAddressToAServerThatTakesIt()
    {
        MessageBoxes boxes;
        MailServer server(MailServer::Offer::SmtpUtf8);
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        f.writeSettings(settings(true, server.address()));
        f.writeLastRun(kToday.addDays(-1));
        overdueLoan(f, QStringLiteral("Žák"), QStringLiteral("žák10@škola.cz"), QStringLiteral("Kniha"),
                    QDate(2026, 12, 2), kToday);
        TFHlavni w;
        QVERIFY(activate(w));
        boxes.answer(true);
        pressKonec(w);
        QCOMPARE(boxLines(boxes.take()), boxLine(msg::Kind::Information, "Odesláno upomínek: 1 z 1"));
        const auto mail = server.messages();
        QCOMPARE(mail.size(), 1);
        QVERIFY2(mail[0].rcptTo.startsWith(QStringLiteral("žák10@")), qPrintable(mail[0].rcptTo));
    }

    // No server at the address: the first failure is reported while the progress dialog tells how far the pass
    // has got; both reminders are listed in one window, from which they are copied, previewed and printed to
    // PDF; the desk still closes and records the day.
    void unreachableServer()
    {
        LibraryFixture f(kToday);
        const QString dead = QStringLiteral("127.0.0.1:%1").arg(MailServer::freePort());
        f.writeSettings(settings(true, dead));
        f.writeLastRun(kToday.addDays(-1));
        twoDueToday(f, QStringLiteral("Malý princ"), QStringLiteral("Řeka"));

        TFHlavni w;
        QVERIFY(activate(w));
        QString progressSeen;
        boxes().onShow = [&](const MessageBoxes::Shown&) {
            auto* progress = w.findChild<QProgressDialog*>(QStringLiteral("ProgressUpominky"));
            if (progress && progress->isVisible())
                progressSeen = QStringLiteral("%1/%2 %3")
                                   .arg(progress->value())
                                   .arg(progress->maximum())
                                   .arg(progress->labelText());
        };
        QList<QStringList> unsent;
        QString title;
        bool selectable = false;
        QString copied;
        QString previewTitle;
        QString printed;
        const QString pdf = f.path() + QStringLiteral("/neodeslane.pdf");
        whenWindow<TFNeodeslane>([&](TFNeodeslane* u) {
            unsent = listed(u);
            title = u->windowTitle();
            const QTextEdit* memo = control<QTextEdit>(u, "Memo1");
            selectable = memo->isReadOnly() && memo->textInteractionFlags().testFlag(Qt::TextSelectableByMouse) &&
                         memo->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard);
            control<QPushButton>(u, "btnKopirovat")->click();
            copied = QGuiApplication::clipboard()->text();
            whenWindow<QPrintPreviewDialog>([&](QPrintPreviewDialog* p) { previewTitle = p->windowTitle(); });
            control<QPushButton>(u, "btnTisk")->click();
            writePdf(u->document(), pdf);
            printed = pdfText(pdf);
        });
        boxes().answer(true);
        boxes().answer(true);
        pressKonec(w);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        const QString reason = QStringLiteral("K SMTP serveru %1 se nelze připojit. (").arg(dead);
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("Odeslání selhalo: ") + reason), qPrintable(shown[0].text));
        QCOMPARE(progressSeen, QStringLiteral("0/2 Odesílání upomínek: 1 z 2"));
        QCOMPARE(shown[1].text, QStringLiteral("Odesláno upomínek: 0 z 2"));
        QVERIFY(!w.isVisible());
        QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
        QCOMPARE(recorded(), 2);

        QCOMPARE(title, QStringLiteral("Neodeslané upomínky"));
        QVERIFY(selectable);
        QCOMPARE(unsent.size(), 2);
        for (const QStringList& u : unsent)
            QVERIFY2(u[3].startsWith(QStringLiteral("Neodesláno: ") + reason), qPrintable(u[3]));
        QCOMPARE(previewTitle, QStringLiteral("Neodeslané upomínky"));
        QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(pdf));
        for (const QString& bookTitle : {QStringLiteral("Malý princ"), QStringLiteral("Řeka")}) {
            const QString address =
                bookTitle == QStringLiteral("Řeka") ? QStringLiteral("petr@skola.cz") : QStringLiteral("jan@skola.cz");
            QVERIFY(unsent.contains((QStringList{QStringLiteral("Adresa: ") + address,
                                                 QStringLiteral("Předmět: Upominka nevraceneho media ") + bookTitle,
                                                 bodyDueToday(bookTitle), unsent[0][3]})));
            // The copy and the printed page hold each reminder whole.
            for (const QString& text :
                 {address, QStringLiteral("Upominka nevraceneho media ") + bookTitle, bodyDueToday(bookTitle)}) {
                QVERIFY2(copied.contains(text), qPrintable(text));
                QVERIFY2(printed.contains(text.simplified()), qPrintable(text + QStringLiteral("\n---\n") + printed));
            }
        }
    }

    // Servers that take the connection and then keep silent: each wait is bounded, the server is not waited for
    // again by the next reminder, and the pass ends with the reminders listed.
    void silentServersCannotHoldTheDesk_data()
    {
        QTest::addColumn<StallingSmtpServer::Mode>("mode");
        // clang-format off
        QTest::newRow("never answers") << StallingSmtpServer::Mode::Silent;
        QTest::newRow("silent once the message is handed over") << StallingSmtpServer::Mode::SilentAfterData;
        // clang-format on
    }

    void silentServersCannotHoldTheDesk()
    {
        QFETCH(StallingSmtpServer::Mode, mode);
        StallingSmtpServer server(mode);
        ReadyLibrary f({.today = kToday, .lastRun = kToday.addDays(-1), .settings = settings(true, server.address())});
        twoDueToday(f);

        TFHlavni w;
        QVERIFY(activate(w));
        const QList<QStringList> unsent = pressKonecListingUnsent(w, boxes(), 2);
        const auto shown = boxes().take();
        const QString reason = QStringLiteral("SMTP server %1 neodpověděl včas. (").arg(server.address());
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("Odeslání selhalo: ") + reason), qPrintable(shown[0].text));
        QCOMPARE(shown[1].text, QStringLiteral("Odesláno upomínek: 0 z 2"));
        QCOMPARE(unsent.size(), 2);
        for (const QStringList& u : unsent)
            QVERIFY2(u[3].startsWith(QStringLiteral("Neodesláno: ") + reason), qPrintable(u[3]));
        QCOMPARE(server.connections(), 1);
        QCOMPARE(recorded(), 2);
        QVERIFY(!w.isVisible());
        QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
    }

    // A server that answers late: "Zrušit" (or Escape) stops the message being sent and the pass. The reminder that
    // was being sent stays recorded (it may have reached the server); the others are listed without being recorded.
    void cancelStopsThePass_data()
    {
        QTest::addColumn<bool>("escape");
        // clang-format off
        QTest::newRow("Zrušit") << false;
        QTest::newRow("Escape") << true;
        // clang-format on
    }

    void cancelStopsThePass()
    {
        QFETCH(bool, escape);
        StallingSmtpServer server(StallingSmtpServer::Mode::Slow);
        ReadyLibrary f({.today = kToday, .lastRun = kToday.addDays(-1), .settings = settings(true, server.address())});
        for (const QString& title : {QStringLiteral("Kniha A"), QStringLiteral("Kniha B"), QStringLiteral("Kniha C")})
            overdueLoan(f, title, title.right(1).toLower() + QStringLiteral("@skola.cz"), title, QDate(2026, 12, 2),
                        kToday);

        TFHlavni w;
        QVERIFY(activate(w));
        // The dialog stays, saying that the sending stops, until the message being sent has given up.
        QString afterZrusit;
        whenWindow<QProgressDialog>(
            [&](QProgressDialog* p) {
                auto* zrusit = control<QPushButton>(p, "btnZrusit");
                if (!zrusit) return;
                if (escape)
                    QTest::keyClick(p, Qt::Key_Escape);
                else
                    zrusit->click();
                afterZrusit =
                    QStringLiteral("%1 %2 %3").arg(p->isVisible()).arg(zrusit->isEnabled()).arg(p->labelText());
            },
            [&] { return server.connections() == 1; }, false);
        const QList<QStringList> unsent = pressKonecListingUnsent(w, boxes(), 1);
        QCOMPARE(afterZrusit, QStringLiteral("1 0 Odesílání se zastavuje…"));
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Information);
        QCOMPARE(shown[0].text, QStringLiteral("Odesláno upomínek: 0 z 3"));
        QCOMPARE(unsent.size(), 3);
        for (const QStringList& u : unsent)
            QCOMPARE(u[3], QStringLiteral("Neodesláno: Odesílání bylo zrušeno."));
        QCOMPARE(server.connections(), 1);
        QCOMPARE(recorded(), 1);
        QVERIFY(!w.isVisible());
    }

    // A reminder that cannot be recorded (the disk is full) is not sent, so it cannot go out again with the next
    // pass; it is listed with the others.
    void unrecordedRemindersAreNotSent()
    {
        MailServer server;
        REQUIRE_SERVER(server);
        ReadyLibrary f({.today = kToday, .lastRun = kToday.addDays(-1), .settings = settings(true, server.address())});
        twoDueToday(f);

        TFHlavni w;
        QVERIFY(activate(w));
        LibraryFixture::exec(QStringLiteral("CREATE TEMP TRIGGER disk_full BEFORE INSERT ON upominky"
                                            " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        const QList<QStringList> unsent = pressKonecListingUnsent(w, boxes(), 2);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 2);
        const QString reason = QStringLiteral("Upomínku nelze zaznamenat, proto nebyla odeslána. (");
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("Odeslání selhalo: ") + reason), qPrintable(shown[0].text));
        QCOMPARE(shown[1].text, QStringLiteral("Odesláno upomínek: 0 z 2"));
        QCOMPARE(unsent.size(), 2);
        QCOMPARE(server.messages().size(), 0);
        QCOMPARE(recorded(), 0);
        QVERIFY(!w.isVisible());
    }

    void customersOwnServer_data()
    {
        QTest::addColumn<bool>("specific");
        QTest::addColumn<QStringList>("delivered");
        // clang-format off
        QTest::newRow("ticked: his own server") << true << QStringList{"jan@skola.cz"};
        QTest::newRow("not ticked: the general server") << false << QStringList{};
        // clang-format on
    }

    void customersOwnServer()
    {
        QFETCH(bool, specific);
        QFETCH(QStringList, delivered);
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        const QString dead = QStringLiteral("127.0.0.1:%1").arg(MailServer::freePort());
        f.writeSettings(settings(true, dead, specific));
        f.writeLastRun(kToday.addDays(-1));
        overdueLoan(f, QStringLiteral("Novák"), QStringLiteral("jan@skola.cz"), QStringLiteral("Kniha A"),
                    QDate(2026, 12, 2), kToday);
        LibraryFixture::exec(QStringLiteral("UPDATE zakaznici SET SMTP = ? WHERE Prijmeni = 'Novák'"),
                             {server.address()});
        overdueLoan(f, QStringLiteral("Černý"), QStringLiteral("petr@skola.cz"), QStringLiteral("Kniha B"),
                    QDate(2026, 12, 2), kToday);
        LibraryFixture::exec(
            QStringLiteral("UPDATE zakaznici SET SMTP = '  ' WHERE Prijmeni = 'Černý'")); // blank: general

        TFHlavni w;
        QVERIFY(activate(w));
        const int failed = 2 - static_cast<int>(delivered.size());
        const QList<QStringList> unsent = pressKonecListingUnsent(w, boxes(), std::min(failed, 1) + 1);
        QCOMPARE(unsent.size(), failed);
        const auto shown = boxes().take();
        QCOMPARE(texts(shown, msg::Kind::Error).size(), std::min(failed, 1));
        QCOMPARE(shown.last().text, QStringLiteral("Odesláno upomínek: %1 z 2").arg(delivered.size()));
        QStringList got;
        for (const auto& m : server.messages())
            got << m.rcptTo;
        QCOMPARE(got, delivered);
    }

    // The pupil for whom a copy is held gets one e-mail, with the day's reminders, recorded in his reservation; no
    // later close sends it again. When the hold expires the copy goes to the next pupil, who gets his own.
    void readyNoticeGoesOnceToEachHold()
    {
        MailServer server;
        REQUIRE_SERVER(server);
        ReadyLibrary f({.today = kToday, .lastRun = kToday.addDays(-1), .settings = settings(true, server.address())});
        const HeldTitle h = heldForJan(f);
        overdueLoan(f, QStringLiteral("Černý"), QStringLiteral("petr@skola.cz"), QStringLiteral("Ostrov"),
                    QDate(2026, 12, 2), kToday);
        {
            TFHlavni w;
            QVERIFY(activate(w));
            boxes().answer(true);
            pressKonec(w);
            QCOMPARE(boxLines(boxes().take()),
                     boxLine(msg::Kind::Information, "Odesláno upomínek: 1 z 1\nOdesláno oznámení o připravených "
                                                     "rezervacích: 1 z 1"));
            QVERIFY(!w.isVisible());
        }
        QList<MailServer::Message> mail = server.messages();
        QCOMPARE(mail.size(), 2);
        const MailServer::Message& m = mail[0]; // ordered by recipient: jan@ before petr@
        QCOMPARE(m.rcptTo, QStringLiteral("jan@skola.cz"));
        QCOMPARE(m.from, kSender);
        QCOMPARE(m.subject, QStringLiteral("Rezervace je připravena: Hobit"));
        QCOMPARE(QString::fromUtf8(m.body), readyBody(h.copy, QStringLiteral("23.12.2026")));
        QCOMPARE(m.messageId,
                 QStringLiteral("<rezervace.%1.%2.2026-12-23@skola.cz>").arg(h.janReservation).arg(h.copy));
        QVERIFY(std::all_of(m.raw.begin(), m.raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        QCOMPARE(told(), QStringLiteral("%1:2026-12-16,%2:-").arg(h.jan).arg(h.eva));

        // Closed again that day, and on a later day while the copy is still held: nothing goes.
        for (const QDate& day : {kToday, QDate(2026, 12, 20)}) {
            setToday(day);
            f.writeLastRun(day);
            TFHlavni w;
            startDesk(w, boxes());
            pressKonec(w);
            QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(server.messages().size(), 2);

        // 24.12.: Jan's hold has expired at the start; Eva, the next, is told at the close.
        setToday(QDate(2026, 12, 24));
        {
            TFHlavni w;
            boxes().answer(true); // the expired hold, listed at the start
            startDesk(w, boxes());
            QTRY_COMPARE(boxes().shown().size(), 1);
            QVERIFY2(boxes().take()[0].text.contains(QStringLiteral("je nyní odložen pro Eva Svobodová (2.B) do "
                                                                    "31.12.2026")),
                     qPrintable(boxes().describe()));
            boxes().answer(true);
            pressKonec(w);
            QCOMPARE(boxLines(boxes().take()),
                     boxLine(msg::Kind::Information, "Odesláno oznámení o připravených rezervacích: 1 z 1"));
        }
        mail = server.messages();
        QCOMPARE(mail.size(), 3);
        QCOMPARE(mail[0].rcptTo, QStringLiteral("eva@skola.cz"));
        QCOMPARE(QString::fromUtf8(mail[0].body), readyBody(h.copy, QStringLiteral("31.12.2026")));
        QCOMPARE(told(), QStringLiteral("%1:2026-12-24").arg(h.eva));
        setToday(kToday);
    }

    // A notice that could not be sent is listed with the unsent reminders and stays unsent, so that the next close
    // tries it again; one that goes then is recorded.
    void unsentReadyNoticeIsListedAndTriedAgain()
    {
        const QString dead = QStringLiteral("127.0.0.1:%1").arg(MailServer::freePort());
        ReadyLibrary f({.today = kToday, .lastRun = kToday.addDays(-1), .settings = settings(true, dead)});
        const HeldTitle h = heldForJan(f);
        {
            TFHlavni w;
            QVERIFY(activate(w));
            const QList<QStringList> unsent = pressKonecListingUnsent(w, boxes(), 2);
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 2);
            const QString reason = QStringLiteral("K SMTP serveru %1 se nelze připojit. (").arg(dead);
            QVERIFY2(shown[0].text.startsWith(QStringLiteral("Odeslání selhalo: ") + reason),
                     qPrintable(shown[0].text));
            QCOMPARE(shown[1].text, QStringLiteral("Odesláno oznámení o připravených rezervacích: 0 z 1"));
            QCOMPARE(unsent.size(), 1);
            QCOMPARE(unsent[0].mid(0, 3), (QStringList{QStringLiteral("Adresa: jan@skola.cz"),
                                                       QStringLiteral("Předmět: Rezervace je připravena: Hobit"),
                                                       readyBody(h.copy, QStringLiteral("23.12.2026"))}));
            QVERIFY2(unsent[0][3].startsWith(QStringLiteral("Neodesláno: ") + reason), qPrintable(unsent[0][3]));
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(told(), QStringLiteral("%1:-,%2:-").arg(h.jan).arg(h.eva));

        MailServer server;
        REQUIRE_SERVER(server);
        f.writeSettings(settings(true, server.address()));
        {
            TFHlavni w;
            QVERIFY(activate(w));
            boxes().answer(true);
            pressKonec(w);
            QCOMPARE(boxLines(boxes().take()),
                     boxLine(msg::Kind::Information, "Odesláno oznámení o připravených rezervacích: 1 z 1"));
        }
        QCOMPARE(server.messages().size(), 1);
        QCOMPARE(server.messages()[0].rcptTo, QStringLiteral("jan@skola.cz"));
        QCOMPARE(told(), QStringLiteral("%1:2026-12-16,%2:-").arg(h.jan).arg(h.eva));
    }

    void remindersOffSendNothing()
    {
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        f.writeSettings(settings(false, server.address()));
        dueDay(f);
        const HeldTitle h = heldForJan(f);
        TFHlavni w;
        QVERIFY(activate(w));
        pressKonec(w);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        QVERIFY(!w.isVisible());
        QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
        QCOMPARE(server.messages().size(), 0);
        QCOMPARE(told(), QStringLiteral("%1:-,%2:-").arg(h.jan).arg(h.eva));
        QCOMPARE(LibraryFixture::scalar(QStringLiteral("SELECT count(*) FROM upominky")).toInt(), 0);
    }

    // Without a server each reminder is shown: address, subject and body run together.
    void withoutServerEachReminderIsShown()
    {
        LibraryFixture f(kToday);
        f.writeSettings(settings(true, QString()));
        const QList<Expected> expected = dueDay(f);
        TFHlavni w;
        QVERIFY(activate(w));
        for (int i = 0; i < 3; ++i)
            boxes().answer(true);
        pressKonec(w);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 3);
        QStringList want;
        for (const Expected& e : expected)
            want << e.address + e.subject + e.body;
        want.sort();
        QCOMPARE(texts(shown, msg::Kind::Plain), want);
        QVERIFY(!w.isVisible());
        QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
    }

    // A last-run date that does not convert stops the start and the pass: the error is shown, nothing is
    // sent, the desk stays open and the date is not written.
    void badLastRunStopsThePass()
    {
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        f.writeSettings(settings(true, server.address()));
        dueDay(f);
        writeLines(kLastRunFile, {QStringLiteral("2026-12-10")});
        TFHlavni w;
        // The accrual at start needs the date first: the activation stops there with the same error.
        boxes().answer(true);
        w.show();
        QTRY_COMPARE(boxes().shown().size(), 1);
        QCOMPARE(boxes().take()[0].text, QStringLiteral("'2026-12-10' is not a valid date"));
        boxes().answer(true);
        pressKonec(w);
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QCOMPARE(shown[0].text, QStringLiteral("'2026-12-10' is not a valid date"));
        QVERIFY(w.isVisible());
        QVERIFY(control<QPushButton>(w, "Button1")->isEnabled());
        QCOMPARE(lastRun(), QStringLiteral("2026-12-10"));
        QCOMPARE(server.messages().size(), 0);
        w.hide();
    }

    void odesilaniReports()
    {
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        TFHlavni w;
        w.settings.EmailOdesilatele = kSender;
        w.settings.SmtpServer = server.address();
        boxes().answer(true);
        w.Odesilani(QStringLiteral("jan@skola.cz"), QStringLiteral("Upominka nevraceneho media Žabka"),
                    QStringLiteral("média"));
        boxes().answer(true);
        w.Odesilani(QStringLiteral("jan@skola.cz\nBcc: x@y.cz"), QStringLiteral("S"), QStringLiteral("B"));
        w.settings.SmtpServer = QStringLiteral("127.0.0.1:%1").arg(MailServer::freePort());
        boxes().answer(true);
        w.Odesilani(QStringLiteral("jan@skola.cz"), QStringLiteral("S"), QStringLiteral("B"));
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].kind, msg::Kind::Information);
        QCOMPARE(shown[0].text, QStringLiteral("Odesláno"));
        for (int i : {1, 2}) {
            QCOMPARE(shown[i].kind, msg::Kind::Error);
            QCOMPARE(shown[i].text, QStringLiteral("Odeslání selhalo"));
        }
        const auto mail = server.messages();
        QCOMPARE(mail.size(), 1);
        QCOMPARE(mail[0].mailFrom, kSender);
        QCOMPARE(mail[0].subject, QStringLiteral("Upominka nevraceneho media Žabka"));
        QCOMPARE(mail[0].body, QStringLiteral("média").toUtf8());
    }
};

QTEST_MAIN(TestReminderMail)
#include "test_reminder_mail.moc"
