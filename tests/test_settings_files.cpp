// The settings files: Windows-1250, CR LF written, LF or CR LF read, flags, short and long files, writes
// that fail (the old file stays whole) and lines too long to be settings.
#include "data/base/errors.h"
#include "data/library/settings_files.h"
#include "support/desk.h"
#include "support/file_size_limit.h"
#include "support/gui_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsFiles : public GuiTest {
    Q_OBJECT
  private slots:
    // Each row pairs the raw bytes of a settings file with the seven values expected back, in file
    // order. Both flags are rendered through flagToLine as "T" or "F", so that one QStringList
    // comparison covers the whole struct.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("values"); // DobaVypujcky .. SmtpServer, flags as "T"/"F"
        const QStringList full = {"14", "2", "T", "7", "knihovna@škola.cz", "smtp.škola.cz:25", "T"};
        // clang-format off
        QTest::newRow("CR LF") << QByteArray("14\r\n2\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\nsmtp.\x9Akola.cz:25\r\nT\r\n") << full;
        // LF-only files read the same as CR LF ones. The expected text is the Windows-1250 form of
        // the same accented address, so reading decodes that code page and not UTF-8.
        QTest::newRow("LF only") << QByteArray("14\n2\nT\n7\nknihovna@\x9Akola.cz\nsmtp.\x9Akola.cz:25\nT\n") << full;
        // A last line with no line end still counts as the seventh value.
        QTest::newRow("no final line end") << QByteArray("14\r\n2\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\nsmtp.\x9Akola.cz:25\r\nT") << full;
        // Reading stops after seven lines: "navic" and the extra "F" change nothing.
        QTest::newRow("lines after the seventh ignored") << QByteArray("14\r\n2\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\nsmtp.\x9Akola.cz:25\r\nT\r\nnavic\r\nF\r\n") << full;
        // A CR not followed by LF is removed rather than splitting the line: "1\r4" reads as "14",
        // so the rest of the file keeps its positions.
        QTest::newRow("lone CR dropped") << QByteArray("1\r4\r\n2\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\nsmtp.\x9Akola.cz:25\r\nT\r\n") << full;
        // With only three lines, fields 4 to 7 come back empty and the missing seventh flag reads
        // as false.
        QTest::newRow("three lines") << QByteArray("14\r\n2\r\nT\r\n") << QStringList{"14", "2", "T", "", "", "", "F"};
        // An empty file is not an error here: every text field is empty and both flags are false.
        QTest::newRow("empty file") << QByteArray() << QStringList{"", "", "F", "", "", "", "F"};
        // Only the exact text "T" sets a flag. Lowercase "t", "T " with a trailing space and
        // "True" all read as false, as this row and the next two show.
        QTest::newRow("flag t") << QByteArray("1\r\n1\r\nt\r\n1\r\n\r\n\r\nt\r\n") << QStringList{"1", "1", "F", "1", "", "", "F"};
        QTest::newRow("flag T with a space") << QByteArray("1\r\n1\r\nT \r\n1\r\n\r\n\r\nT \r\n") << QStringList{"1", "1", "F", "1", "", "", "F"};
        QTest::newRow("flag True") << QByteArray("1\r\n1\r\nTrue\r\n1\r\n\r\n\r\nTrue\r\n") << QStringList{"1", "1", "F", "1", "", "", "F"};
        // Text fields are not trimmed: " 14 " and " a@b " keep their spaces, unlike the flags,
        // where a space makes the value false.
        QTest::newRow("values keep their spaces") << QByteArray(" 14 \r\n2\r\nF\r\n7\r\n a@b \r\n\r\nF\r\n") << QStringList{" 14 ", "2", "F", "7", " a@b ", "", "F"};
        // clang-format on
    }
    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, values);
        QTemporaryDir dir;
        const QString path = dir.filePath("nastaveni.cfg");
        writeBytes(path, bytes);
        // Each row gets a fresh temporary folder, so no row sees a file left by another.
        const Settings v = readSettingsFile(path);
        const QStringList got = {
            v.DobaVypujcky,     v.DenniPrirustekDluhu, flagToLine(v.PosilatUpominky),       v.IntervalUpominek,
            v.EmailOdesilatele, v.SmtpServer,          flagToLine(v.PouzivatSpecifickySmtp)};
        QCOMPARE(got, values);
    }

    // The old file has eleven lines and the expected result has seven, so the writer replaces the
    // whole file rather than patching lines in place.
    void writingIsWindows1250WithCrLf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("nastaveni.cfg");
        writeBytes(path, "stary\r\nobsah\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
        Settings v;
        v.DobaVypujcky = "21";
        v.DenniPrirustekDluhu = "3";
        v.PosilatUpominky = true;
        v.IntervalUpominek = "7";
        v.EmailOdesilatele = "knihovna@škola.cz";
        v.SmtpServer = "";
        v.PouzivatSpecifickySmtp = false;
        writeSettingsFile(path, v);
        // An empty SmtpServer still writes an empty line, keeping PouzivatSpecifickySmtp seventh.
        // Flags are written as "T"/"F" and every line ends in CR LF, the last one included.
        QCOMPARE(bytesOf(path), QByteArray("21\r\n3\r\nT\r\n7\r\nknihovna@\x9Akola.cz\r\n\r\nF\r\n"));
    }

    void unreadableFileIsAFileErrorInCzech()
    {
        QTemporaryDir dir;
        // A missing file is a FileError for both the generic readLines and readSettingsFile, not
        // an empty result.
        QVERIFY_THROWS_EXCEPTION(FileError, readLines(dir.filePath("DatumPoslednihoSpusteni.cfg"), 1));
        QVERIFY_THROWS_EXCEPTION(FileError, readSettingsFile(dir.filePath("nastaveni.cfg")));
        QVERIFY(QDir(dir.path()).mkdir("nastaveni.cfg")); // a folder where the file should be
        // QFAIL marks the case where no exception came; the catch then checks that the message
        // names the file and tells a folder apart from a file.
        try {
            readSettingsFile(dir.filePath("nastaveni.cfg"));
            QFAIL("a folder was read");
        } catch (const FileError& e) {
            QVERIFY2(e.message().contains("nastaveni.cfg\" nelze otevřít. Na místě souboru je složka."),
                     qPrintable(e.message()));
        }
    }

    // A write that fails leaves the old file whole and says why in Czech; so does a value that the file cannot
    // hold, refused before anything is written.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sizeLimited"); // the file may not grow past 10 bytes, as on a full disk
        QTest::addColumn<bool>("folder");      // a folder stands where the file should be
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("no room for the whole file") << "smtp.skola.cz" << true << false << "nelze zapsat celý. Soubor by přesáhl největší velikost, kterou systém dovolí zapsat. (File too large)";
        QTest::newRow("folder in place of the file") << "smtp.skola.cz" << false << true << "nelze zapsat. Na místě souboru je složka.";
        // The refusal names the character and its code point, so the user can find it in the
        // value.
        QTest::newRow("character Windows-1250 lacks") << "smtp.øresund.dk" << false << false << "Znak „ø“ (U+00F8) nelze uložit";
        QTest::newRow("line end in a value") << "smtp\r\nT" << false << false << "nesmí obsahovat konec řádku";
        // A value of 1001 characters is one over the 1000 limit, and the message gives both
        // numbers.
        QTest::newRow("value too long") << QString(1001, 'a') << false << false << "příliš dlouhá (1001 znaků, nejvýše 1000)";
        // clang-format on
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, value);
        QFETCH(bool, sizeLimited);
        QFETCH(bool, folder);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("nastaveni.cfg");
        // A complete, valid seven-line file, so any partial write would show in the byte
        // comparison.
        const QByteArray old("14\r\n2\r\nT\r\n7\r\nknihovna@skola.cz\r\nsmtp.skola.cz\r\nF\r\n");
        if (folder)
            QVERIFY(QDir(dir.path()).mkdir("nastaveni.cfg"));
        else
            writeBytes(path, old);
        Settings v;
        v.DobaVypujcky = "21";
        v.PosilatUpominky = true;
        v.SmtpServer = value;
        try {
            // The limit object lives only inside the try block, so its lifetime covers just the
            // write. Rows without sizeLimited pass RLIM_INFINITY, the POSIX value for no limit.
            const FileSizeLimit limit(sizeLimited ? 10 : RLIM_INFINITY);
            writeSettingsFile(path, v);
            QFAIL("written");
        } catch (const FileError& e) {
            // Every failure, including refused values, starts by naming the full path in quotes.
            QVERIFY2(e.message().startsWith(QString("Soubor \"%1\" ").arg(path)), qPrintable(e.message()));
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
        // The folder row checks that the folder is still there; the others check that the old
        // bytes are unchanged.
        if (folder)
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(bytesOf(path), old);
        // Only nastaveni.cfg is left in the folder, so a failed write leaves no temporary or
        // partial file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList("nastaveni.cfg"));
    }

    // A line far longer than any value is refused at once, its first characters shown; lines after the
    // seventh are not read at all.
    void longLineIsRefusedWithItsBeginning_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("refused");
        // clang-format off
        QTest::newRow("a megabyte on line 1") << 1 << (1 << 20) << true;
        QTest::newRow("the longest value") << 5 << 1000 << false;
        QTest::newRow("one character more") << 5 << 1001 << true;
        QTest::newRow("a megabyte after the seventh line") << 8 << (1 << 20) << false;
        // clang-format on
    }

    void longLineIsRefusedWithItsBeginning()
    {
        QFETCH(int, line);
        QFETCH(int, length);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath("nastaveni.cfg");
        QByteArray bytes;
        for (int n = 1; n <= 8; ++n)
            bytes += (n == line ? QByteArray(length, '7') : QByteArray("1")) + "\r\n";
        writeBytes(path, bytes);
        try {
            const Settings v = readSettingsFile(path);
            QVERIFY(!refused);
            QCOMPARE(v.EmailOdesilatele.size(), line == 5 ? length : 1);
        } catch (const FileError& e) {
            QVERIFY(refused);
            // The message gives the line number, the path, the full length and only the first 40
            // characters plus an ellipsis. For the megabyte row, that is a length of 1048576 and
            // forty '7's.
            QCOMPARE(e.message(), QString("Řádek %1 souboru \"%2\" je příliš dlouhý (%3 znaků, nejvýše 1000): %4…")
                                      .arg(line)
                                      .arg(path)
                                      .arg(length)
                                      .arg(QString(40, '7')));
        }
    }

    // The desk's start over such a file: the box says so in a few words, not with the megabyte.
    void startShowsTheLongLineShort()
    {
        LibraryFixture f;
        // The first line is a megabyte of '1', far past the 1000-character limit. The other six
        // lines are ordinary values.
        writeBytes(kSettingsFile, QByteArray(1 << 20, '1') + "\r\n1\r\nF\r\n7\r\n\r\n\r\nF\r\n");
        f.writeLastRun(QDate(2026, 12, 15));
        boxes().answer(true);
        TFHlavni desk;
        startDesk(desk);
        const auto shown = boxes().take();
        // The start shows exactly one box, an error, for this file.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, msg::Kind::Error);
        // The text stays under 200 characters, so the box carries the 40-character excerpt and not
        // the megabyte line.
        QVERIFY2(shown[0].text.size() < 200, qPrintable(shown[0].text.left(200)));
        QVERIFY2(shown[0].text.startsWith("Řádek 1 souboru \"nastaveni.cfg\" je příliš dlouhý"),
                 qPrintable(shown[0].text.left(200)));
    }
};

QTEST_MAIN(TestSettingsFiles)
#include "test_settings_files.moc"
