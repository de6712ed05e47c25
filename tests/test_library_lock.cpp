// The library's lock: taken in a free folder, taken over from a desk of this computer that ended without
// closing, and otherwise refused with what the desk is to be told.
#include "data/library/library_lock.h"
#include "support/file_size_limit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Runs the system's true command to its end and returns the pid it had, so a lock can name a
// process of this computer that no longer runs; 0 if it did not start.
qint64 endedProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    if (!process.waitForStarted()) return 0;
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

} // namespace

class TestLibraryLock : public QObject {
    Q_OBJECT
  private slots:
    void takeSaysWhy_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("said"); // parts of the refusal (%host, %pid, %file filled in); empty: taken
        // clang-format off
        QTest::newRow("free folder") << "free" << QStringList();
        QTest::newRow("left by a killed desk of this computer") << "killed here" << QStringList();
        // The running desk is this test process itself, so %pid becomes its own pid and %host this
        // computer's name.
        QTest::newRow("a desk of this computer runs") << "running here" << QStringList({"Lendora už s knihovnou v této složce pracuje (počítač „%host“, proces %pid).", "Druhou kopii nelze spustit."});
        // Only %file is filled in here; the host and process in the text come from the lock
        // written for this case below.
        QTest::newRow("a desk of another computer") << "other computer" << QStringList({"na počítači „pc-sborovna“ (proces 4242). Ukončete ji tam.", "smažte soubor „%file“ a spusťte Lendoru znovu."});
        QTest::newRow("a lock that tells nothing") << "empty lock" << QStringList({"o kterém nelze zjistit, komu patří", "smažte tento soubor"});
        QTest::newRow("no room for the lock") << "full" << QStringList({"Do složky knihovny „%folder“ nelze zapisovat: Lendora v ní nemůže založit soubor „lendora.lock“."});
        // clang-format on
    }

    void takeSaysWhy()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, said);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lendora.lock"));
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        const auto writeLock = [&](const QByteArray& content) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        std::unique_ptr<LibraryLock> running;
        // A lock as a desk leaves it: its pid, lendora and the host, one per line; the host
        // matches, so only the ended pid makes it a lock to take over.
        if (situation == "killed here") writeLock(QByteArray::number(endedProcess()) + "\nlendora\n" + host + "\n");
        if (situation == "running here") {
            // A first lock in this same process takes the folder; take gives no text when it
            // succeeds, and the lock is kept alive so the next one meets it.
            running = std::make_unique<LibraryLock>(path);
            QVERIFY(!running->take());
        }
        if (situation == "other computer") writeLock("4242\nlendora\npc-sborovna\n");
        if (situation == "empty lock") writeLock("");

        LibraryLock lock(path);
        std::optional<QString> refusal;
        {
            // In the full case the size limit of 10 stands while take writes the lock; the braces
            // end the limit before the checks below.
            const FileSizeLimit limit(situation == "full" ? 10 : RLIM_INFINITY);
            refusal = lock.take();
        }
        // Each part is a copy, so filling in the placeholders leaves said untouched for the
        // emptiness check after the loop.
        for (QString part : said) {
            part.replace("%host", QSysInfo::machineHostName())
                .replace("%pid", QString::number(QCoreApplication::applicationPid()))
                .replace("%file", QDir::toNativeSeparators(path))
                .replace("%folder", QDir::toNativeSeparators(dir.path()));
            // value_or(QString()) makes a taken lock read as empty text, which holds no expected
            // part; the failure message then says taken.
            QVERIFY2(refusal.value_or(QString()).contains(part), qPrintable(refusal.value_or(QStringLiteral("taken"))));
        }
        if (said.isEmpty()) {
            QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));
            // This desk's process is in the lock now, so a next desk is refused.
            QVERIFY(LibraryLock(path).take().value_or(QString()).contains(
                QString::number(QCoreApplication::applicationPid())));
        } else {
            QVERIFY(refusal.has_value());
        }
    }
};

QTEST_MAIN(TestLibraryLock)
#include "test_library_lock.moc"
