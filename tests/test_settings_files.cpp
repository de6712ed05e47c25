// The settings files: Windows-1250, CR LF written, LF or CR LF read, flags, short and long files.
#include "data/errors.h"
#include "data/settings_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSettingsFiles : public QObject {
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("values"); // DobaVypujcky .. SmtpServer, flags as "T"/"F"
        const QStringList full = {"14", "2", "T", "7", "knihovna@škola.cz", "smtp.škola.cz:25", "T"};
        QTest::newRow("CR LF") << QByteArray("14\r\n2\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\nsmtp.\x9Akola.cz:25\r\nT\r\n") << full;
        QTest::newRow("LF only") << QByteArray("14\n2\nT\n7\nknihovna@\x9Akola.cz\nsmtp.\x9Akola.cz:25\nT\n") << full;
        QTest::newRow("no final line end") << QByteArray("14\r\n2\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\nsmtp.\x9Akola.cz:25\r\nT") << full;
        QTest::newRow("lines after the seventh ignored")
            << QByteArray("14\r\n2\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\nsmtp.\x9Akola.cz:25\r\nT\r\nnavic\r\nF\r\n") << full;
        QTest::newRow("lone CR dropped") << QByteArray("1\r4\r\n2\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\nsmtp.\x9Akola.cz:25\r\nT\r\n") << full;
        QTest::newRow("three lines") << QByteArray("14\r\n2\r\nT\r\n") << QStringList{"14", "2", "T", "", "", "", "F"};
        QTest::newRow("empty file") << QByteArray() << QStringList{"", "", "F", "", "", "", "F"};
        QTest::newRow("flag t") << QByteArray("1\r\n1\r\nt\r\n1\r\n\r\n\r\nt\r\n") << QStringList{"1", "1", "F", "1", "", "", "F"};
        QTest::newRow("flag T with a space") << QByteArray("1\r\n1\r\nT \r\n1\r\n\r\n\r\nT \r\n") << QStringList{"1", "1", "F", "1", "", "", "F"};
        QTest::newRow("flag True") << QByteArray("1\r\n1\r\nTrue\r\n1\r\n\r\n\r\nTrue\r\n") << QStringList{"1", "1", "F", "1", "", "", "F"};
        QTest::newRow("values keep their spaces") << QByteArray(" 14 \r\n2\r\nF\r\n7\r\n a@b \r\n\r\nF\r\n")
                                                  << QStringList{" 14 ", "2", "F", "7", " a@b ", "", "F"};
    }
    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, values);
        QTemporaryDir dir;
        const QString path = dir.filePath("nastaveni.cfg");
        writeBytes(path, bytes);
        const SettingsValues v = readSettingsFile(path);
        const QStringList got = {v.DobaVypujcky, v.DenniPrirustekDluhu, flagToLine(v.PosilatUpominky), v.IntervalUpominek,
                                 v.EmailOdesilatele, v.SmtpServer, flagToLine(v.PouzivatSpecifickySmtp)};
        QCOMPARE(got, values);
    }

    void writingIsWindows1250WithCrLf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("nastaveni.cfg");
        writeBytes(path, "stary\r\nobsah\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
        SettingsValues v;
        v.DobaVypujcky = "21";
        v.DenniPrirustekDluhu = "3";
        v.PosilatUpominky = true;
        v.IntervalUpominek = "7";
        v.EmailOdesilatele = "knihovna@škola.cz";
        v.SmtpServer = "";
        v.PouzivatSpecifickySmtp = false;
        writeSettingsFile(path, v);
        QCOMPARE(readBytes(path), QByteArray("21\r\n3\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\n\r\nF\r\n"));
    }

    void missingFileIsAFileError()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(FileError, readLines(dir.filePath("DatumPoslednihoSpusteni.cfg"), 1));
        QVERIFY_THROWS_EXCEPTION(FileError, readSettingsFile(dir.filePath("nastaveni.cfg")));
    }

    void unwritableFileIsAFileError()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("nastaveni.cfg")); // a directory where the file should be
        QVERIFY_THROWS_EXCEPTION(FileError, writeLines(dir.filePath("nastaveni.cfg"), {"x"}));
    }
};

QTEST_MAIN(TestSettingsFiles)
#include "test_settings_files.moc"
