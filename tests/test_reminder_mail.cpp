// "&Konec" with reminders on: the due reminders go out through a real SMTP server on loopback and are read
// back from its mailbox; failures are shown so that none is lost; a second pass that day delivers none.
#include "data/dates.h"
#include "data/settings_files.h"
#include "desk/main_window.h"
#include "support/fixture.h"
#include "support/mail_server.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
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
        [&] {
            return w.findChild<QLabel*>(QStringLiteral("lblDatum"))->text() ==
                   QStringLiteral("Dnešní datum: 16.12.2026");
        },
        5000);
}

void pressKonec(TFHlavni& w)
{
    w.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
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
};

// Last close six days ago, N = 7: three reminders fall due (a first reminder, the due day, the 14th day),
// and four loans yield none.
QList<Expected> dueDay(LibraryFixture& f)
{
    f.writeLastRun(QDate(2026, 12, 10));
    overdueLoan(f, QStringLiteral("Novák"), QStringLiteral("jan@skola.cz"), QStringLiteral("Malý princ"),
                QDate(2026, 12, 2), QDate(2026, 12, 16));
    overdueLoan(f, QStringLiteral("Dvořáková"), QStringLiteral("eva@skola.cz"), QStringLiteral("Řeka"),
                QDate(2026, 11, 28), QDate(2026, 12, 12));
    overdueLoan(f, QStringLiteral("Černý"), QStringLiteral("petr@skola.cz"), QStringLiteral("Ostrov"),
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
                        "co nejdrive. Knihovna Lendora")},
        {QStringLiteral("jan@skola.cz"), QStringLiteral("Upominka nevraceneho media Malý princ"),
         QStringLiteral("Dobry den! Dnem 16.12.2026 vam vyprsela vypujcni lhuta media Malý princ, zapujceneho dne "
                        "02.12.2026") +
             kFollowUpTail},
        {QStringLiteral("petr@skola.cz"), QStringLiteral("Upominka nevraceneho media Ostrov"),
         QStringLiteral("Dobry den! Dnem 02.12.2026 vam vyprsela vypujcni lhuta media Ostrov, zapujceneho dne "
                        "18.11.2026") +
             kFollowUpTail},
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

} // namespace

#define REQUIRE_SERVER(server) QVERIFY2((server).running(), qPrintable((server).error()))

class TestReminderMail : public QObject {
    Q_OBJECT
private slots:
    void deliversTheDueRemindersOnceADay()
    {
        MessageBoxes boxes;
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        f.writeSettings(settings(true, server.address()));
        const QList<Expected> expected = dueDay(f);
        {
            TFHlavni w;
            QVERIFY(activate(w));
            boxes.answer(true);
            pressKonec(w);
            const auto shown = boxes.take();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].kind, msg::Kind::Information);
            QCOMPARE(shown[0].text, QStringLiteral("Odesláno upomínek: 3 z 3"));
            QVERIFY(!w.isVisible());
            QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
        }

        const QList<MailServer::Message> mail = server.messages();
        QCOMPARE(mail.size(), expected.size());
        QSet<QString> ids;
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
            QVERIFY(m.messageId.startsWith(QLatin1Char('<')) && m.messageId.endsWith(QStringLiteral("@skola.cz>")));
            ids.insert(m.messageId);
            // Headers and body travel as 7-bit text; the Czech letters are encoded, never sent raw.
            QVERIFY(
                std::all_of(m.raw.begin(), m.raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        }
        QCOMPARE(ids.size(), mail.size());
        QVERIFY(mail[0].raw.contains("Subject: =?UTF-8?B?"));

        // A second "&Konec" the same day, after a restart, delivers none.
        {
            TFHlavni w;
            QVERIFY(activate(w));
            pressKonec(w);
            QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.describe()));
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(server.messages().size(), 3);

        // Nor does one after a run that sent them but ended before its close recorded the date.
        f.writeLastRun(QDate(2026, 12, 10));
        {
            TFHlavni w;
            QVERIFY(activate(w));
            pressKonec(w);
            QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.describe()));
        }
        QCOMPARE(server.messages().size(), 3);
        QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
        QVERIFY(!boxes.unexpected());
    }

    // A refused address and a refusing server: reported, shown in the plain box, and the rest still goes.
    void failuresAreShownSoNoneIsLost()
    {
        MessageBoxes boxes;
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        f.writeSettings(settings(true, server.address()));
        f.writeLastRun(kToday.addDays(-1));
        const QString injected = QStringLiteral("jan@skola.cz\r\nBcc: tajny@skola.cz");
        const QString malformed = QStringLiteral("eva>x@skola.cz");
        overdueLoan(f, QStringLiteral("Novák"), injected, QStringLiteral("Kniha A"), QDate(2026, 12, 2), kToday);
        overdueLoan(f, QStringLiteral("Dvořáková"), malformed, QStringLiteral("Kniha B"), QDate(2026, 12, 2), kToday);
        overdueLoan(f, QStringLiteral("Černý"), QStringLiteral("petr@skola.cz"), QStringLiteral("Kniha C"),
                    QDate(2026, 12, 2), kToday);
        const auto plainText = [](const QString& address, const QString& title) {
            return address + QStringLiteral("Upominka nevraceneho media ") + title +
                   QStringLiteral("Dobry den! Dnem 16.12.2026 vam vyprsela vypujcni lhuta media ") + title +
                   QStringLiteral(", zapujceneho dne 02.12.2026") + kFollowUpTail;
        };

        TFHlavni w;
        QVERIFY(activate(w));
        for (int i = 0; i < 5; ++i)
            boxes.answer(true);
        pressKonec(w);
        const auto shown = boxes.take();
        QCOMPARE(shown.size(), 5);
        const QStringList errors = texts(shown, msg::Kind::Error);
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors[0],
                 QStringLiteral("Odeslání selhalo: Adresa příjemce obsahuje konec řádku nebo jiný řídicí znak."));
        QVERIFY2(errors[1].startsWith(QStringLiteral("Odeslání selhalo: SMTP server ") + server.address()),
                 qPrintable(errors[1]));
        QCOMPARE(texts(shown, msg::Kind::Plain), (QStringList{plainText(malformed, QStringLiteral("Kniha B")),
                                                              plainText(injected, QStringLiteral("Kniha A"))}));
        for (int i = 0; i < 4; i += 2) { // each failure is followed by its reminder
            QCOMPARE(shown[i].kind, msg::Kind::Error);
            QCOMPARE(shown[i + 1].kind, msg::Kind::Plain);
        }
        QCOMPARE(shown[4].kind, msg::Kind::Information);
        QCOMPARE(shown[4].text, QStringLiteral("Odesláno upomínek: 1 z 3"));
        QVERIFY(!w.isVisible());

        const auto mail = server.messages();
        QCOMPARE(mail.size(), 1);
        QCOMPARE(mail[0].rcptTo, QStringLiteral("petr@skola.cz"));
        QVERIFY(!mail[0].raw.contains("tajny"));
    }

    // No server at the address: each reminder is reported and shown, the progress dialog tells how far the
    // pass has got, and the desk still closes and records the day.
    void unreachableServer()
    {
        MessageBoxes boxes;
        LibraryFixture f(kToday);
        const QString dead = QStringLiteral("127.0.0.1:%1").arg(MailServer::freePort());
        f.writeSettings(settings(true, dead));
        f.writeLastRun(kToday.addDays(-1));
        overdueLoan(f, QStringLiteral("Novák"), QStringLiteral("jan@skola.cz"), QStringLiteral("Kniha A"),
                    QDate(2026, 12, 2), kToday);
        overdueLoan(f, QStringLiteral("Černý"), QStringLiteral("petr@skola.cz"), QStringLiteral("Kniha B"),
                    QDate(2026, 12, 2), kToday);

        TFHlavni w;
        QVERIFY(activate(w));
        QStringList progressSeen;
        boxes.onShow = [&](const MessageBoxes::Shown& s) {
            auto* progress = w.findChild<QProgressDialog*>(QStringLiteral("ProgressUpominky"));
            progressSeen << (progress && progress->isVisible() ? QStringLiteral("%1 %2/%3 %4")
                                                                     .arg(msg::kindName(s.kind))
                                                                     .arg(progress->value())
                                                                     .arg(progress->maximum())
                                                                     .arg(progress->labelText())
                                                               : msg::kindName(s.kind) + QStringLiteral(" none"));
        };
        for (int i = 0; i < 5; ++i)
            boxes.answer(true);
        QElapsedTimer clock;
        clock.start();
        pressKonec(w);
        QVERIFY(clock.elapsed() < 15000);
        const auto shown = boxes.take();
        QCOMPARE(texts(shown, msg::Kind::Error).size(), 2);
        for (const QString& e : texts(shown, msg::Kind::Error))
            QVERIFY2(e.startsWith(QStringLiteral("Odeslání selhalo: SMTP server ") + dead), qPrintable(e));
        QCOMPARE(texts(shown, msg::Kind::Plain).size(), 2);
        QCOMPARE(shown.last().text, QStringLiteral("Odesláno upomínek: 0 z 2"));
        QCOMPARE(progressSeen,
                 (QStringList{"error 0/2 Odesílání upomínek: 1 z 2", "plain 0/2 Odesílání upomínek: 1 z 2",
                              "error 1/2 Odesílání upomínek: 2 z 2", "plain 1/2 Odesílání upomínek: 2 z 2",
                              "information none"}));
        QVERIFY(!w.isVisible());
        QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
    }

    void customersOwnServer_data()
    {
        QTest::addColumn<bool>("specific");
        QTest::addColumn<QStringList>("delivered");
        QTest::newRow("ticked: his own server") << true << QStringList{"jan@skola.cz"};
        QTest::newRow("not ticked: the general server") << false << QStringList{};
    }

    void customersOwnServer()
    {
        QFETCH(bool, specific);
        QFETCH(QStringList, delivered);
        MessageBoxes boxes;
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
        for (int i = 0; i < 2 * failed + 1; ++i)
            boxes.answer(true);
        pressKonec(w);
        const auto shown = boxes.take();
        QCOMPARE(texts(shown, msg::Kind::Error).size(), failed);
        QCOMPARE(shown.last().text, QStringLiteral("Odesláno upomínek: %1 z 2").arg(delivered.size()));
        QStringList got;
        for (const auto& m : server.messages())
            got << m.rcptTo;
        QCOMPARE(got, delivered);
    }

    void remindersOffSendNothing()
    {
        MessageBoxes boxes;
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        f.writeSettings(settings(false, server.address()));
        dueDay(f);
        TFHlavni w;
        QVERIFY(activate(w));
        pressKonec(w);
        QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.describe()));
        QVERIFY(!w.isVisible());
        QCOMPARE(lastRun(), QStringLiteral("16.12.2026"));
        QCOMPARE(server.messages().size(), 0);
        QCOMPARE(LibraryFixture::scalar(QStringLiteral("SELECT count(*) FROM upominky")).toInt(), 0);
    }

    // Without a server each reminder is shown: address, subject and body run together.
    void withoutServerEachReminderIsShown()
    {
        MessageBoxes boxes;
        LibraryFixture f(kToday);
        f.writeSettings(settings(true, QString()));
        const QList<Expected> expected = dueDay(f);
        TFHlavni w;
        QVERIFY(activate(w));
        for (int i = 0; i < 3; ++i)
            boxes.answer(true);
        pressKonec(w);
        const auto shown = boxes.take();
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
        MessageBoxes boxes;
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        f.writeSettings(settings(true, server.address()));
        dueDay(f);
        writeLines(kLastRunFile, {QStringLiteral("2026-12-10")});
        TFHlavni w;
        // The accrual at start needs the date first: the activation stops there with the same error.
        boxes.answer(true);
        w.show();
        QTRY_COMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.take()[0].text, QStringLiteral("'2026-12-10' is not a valid date"));
        boxes.answer(true);
        pressKonec(w);
        const auto shown = boxes.take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        QCOMPARE(shown[0].text, QStringLiteral("'2026-12-10' is not a valid date"));
        QVERIFY(w.isVisible());
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("Button1"))->isEnabled());
        QCOMPARE(lastRun(), QStringLiteral("2026-12-10"));
        QCOMPARE(server.messages().size(), 0);
        w.hide();
    }

    void odesilaniReports()
    {
        MessageBoxes boxes;
        MailServer server;
        REQUIRE_SERVER(server);
        LibraryFixture f(kToday);
        TFHlavni w;
        w.EmailOdesilatele = kSender;
        w.SmtpServer = server.address();
        boxes.answer(true);
        w.Odesilani(QStringLiteral("jan@skola.cz"), QStringLiteral("Upominka nevraceneho media Žabka"),
                    QStringLiteral("média"));
        boxes.answer(true);
        w.Odesilani(QStringLiteral("jan@skola.cz\nBcc: x@y.cz"), QStringLiteral("S"), QStringLiteral("B"));
        w.SmtpServer = QStringLiteral("127.0.0.1:%1").arg(MailServer::freePort());
        boxes.answer(true);
        w.Odesilani(QStringLiteral("jan@skola.cz"), QStringLiteral("S"), QStringLiteral("B"));
        const auto shown = boxes.take();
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
