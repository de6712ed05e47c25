// The desk as a desktop program: the user's library folder made on first start, the help that
// "&Nápověda" opens, the library folder in the status bar, and the command lines of the programs.
#include "data/base/dates.h"
#include "data/db/database.h"
#include "data/library/library_folder.h"
#include "data/library/settings_files.h"
#include "support/desk.h"
#include "support/gui_test.h"
#include "ui/desktop_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

// Takes the URLs that the desk asks the desktop to open, in place of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // Holds every URL handed to open, in the order the desk asked for them; the help test compares
    // the whole list, so a second request or a request in another form makes it fail.
    QList<QUrl> urls;
  public slots:
    // QDesktopServices::setUrlHandler calls this by its slot name, so it has to stay a public slot
    // taking a const QUrl reference.
    void open(const QUrl& url) { urls << url; }
};

// Runs the desk and its programs as a user would meet them, in temporary libraries or a temporary
// home, and puts back every environment variable it changes through scope guards, even when a
// check returns early.
class TestDesktop : public GuiTest {
    Q_OBJECT

    static QByteArray fileBytes(const QString& path)
    {
        // A file that cannot be opened reads as an empty array, so a missing file and an empty
        // file compare equal here.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString source(const QString& path)
    {
        // The source tree comes from the environment; when the variable is unset the empty path
        // makes QDir use the current folder.
        return QDir(qEnvironmentVariable("LENDORA_SOURCE_DIR")).filePath(path);
    }
    static QString binary(const QString& path)
    {
        // Built programs and build outputs are found under this folder, in the same way as the
        // sources above.
        return QDir(qEnvironmentVariable("LENDORA_BINARY_DIR")).filePath(path);
    }
    static QStringList filesIn(const QString& folder)
    {
        // Files and folders alike, without the dot entries, in QDir's default name order, so two
        // folders with the same entries give equal lists.
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // The version that the build names: project(Lendora VERSION ...) of CMakeLists.txt.
    static QString projectVersion()
    {
        // Static so the pattern is built once; it captures only the digits and dots after VERSION,
        // and a file that does not match gives an empty capture, which oneVersionFromTheBuild
        // rejects.
        static const QRegularExpression project(QStringLiteral("project\\(Lendora VERSION ([0-9.]+)"));
        return project.match(QString::fromUtf8(fileBytes(source("CMakeLists.txt")))).captured(1);
    }

  private slots:
    // Two homes: one with no user-dirs.dirs, where the documents folder falls back to Documents,
    // and one whose XDG file names a Czech documents folder.
    void userLibraryIsMadeOnFirstStartAndNeverOverwritten_data()
    {
        QTest::addColumn<QString>("userDirs");
        QTest::addColumn<QString>("documents");
        // clang-format off
        QTest::newRow("no user folders set") << QString() << "Documents";
        // The text is written to the file as it is; expanding $HOME is left to whatever reads
        // user-dirs.dirs.
        QTest::newRow("Czech user folders")  << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n" << "Dokumenty";
        // clang-format on
    }
    void userLibraryIsMadeOnFirstStartAndNeverOverwritten()
    {
        QFETCH(QString, userDirs);
        QFETCH(QString, documents);
        // The fixture's temporary folder becomes HOME, so the user library is made inside it and
        // removed with it.
        LibraryFixture home; // also the user's home
        // The fixture's database is closed first, so the database opened later is the one in the
        // user library.
        closeDatabase();
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Restores HOME and XDG_CONFIG_HOME when the test leaves, whichever check ends it.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", home.path().toUtf8());
        // Pointing XDG_CONFIG_HOME into the fake home keeps the real user's user-dirs.dirs from
        // being read.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        QDir().mkpath(home.path() + "/.config");
        if (!userDirs.isEmpty()) {
            QFile f(home.path() + "/.config/user-dirs.dirs");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(userDirs.toUtf8());
        }
        // For the Czech row this is the home, then Dokumenty, then the program's own folder.
        const QString folder = home.path() + "/" + documents + "/Lendora";
        // Only the path is computed here; the folder itself is checked after enterLibraryFolder.
        QCOMPARE(userLibraryFolder(), folder);

        // The same library as "lendora_generate --size empty" makes, the database included.
        const QString generated = home.path() + "/generated";
        // QProcess::execute returns the exit code, so 0 means the generator ran and finished; it
        // fills a separate folder to compare against.
        QCOMPARE(QProcess::execute(binary("lendora_generate"), {"--size", "empty", generated}), 0);
        // Entering makes the library folder the current one, and the later reads of kSettingsFile,
        // kFactorySettingsFile and kLastRunFile rely on that, since they are relative paths.
        enterLibraryFolder(userLibraryFolder());
        QCOMPARE(QDir::currentPath(), folder);
        openDatabase();
        // The database is opened before this comparison, so its file is part of both lists.
        QCOMPARE(filesIn(folder), filesIn(generated));
        for (const QString& file : {kFactorySettingsFile, kSettingsFile})
            QCOMPARE(fileBytes(file), fileBytes(generated + "/" + file));
        // The factory settings must be the resource file byte for byte.
        QCOMPARE(fileBytes(kFactorySettingsFile), fileBytes(source("resources/PuvodniNastaveni.cfg")));
        // The first start writes exactly one line, today's date as formatDate gives it.
        QCOMPARE(readLines(kLastRunFile, 1), QStringList{formatDate(today())});
        QVERIFY(QFile::permissions(kSettingsFile) & QFile::WriteOwner); // the settings window rewrites it

        {
            // The first start is quiet; the status bar says which library is open, the title stays.
            TFHlavni desk;
            // The desk is started inside a scope so it is destroyed before the database is closed
            // below.
            startDesk(desk);
            QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
            QCOMPARE(desk.windowTitle(), "Lendora " + projectVersion());
            // The folder whole in the tip; on the line itself shortened in its middle where it is long.
            auto* library = control<QLabel>(&desk, "lblKnihovna");
            QCOMPARE(library->toolTip(), "Knihovna: " + folder);
            // The label is elided in the middle to 520 pixels with its own font metrics; a short
            // path passes through unchanged.
            QCOMPARE(library->text(), library->fontMetrics().elidedText("Knihovna: " + folder, Qt::ElideMiddle, 520));
            QCOMPARE(desk.Query1.recordCount(), 0);
            desk.close();
        }
        // Closing here lets the second entry below find a library that already exists.
        closeDatabase();

        // A library that exists is entered as it is, even with a file missing: its own error stays the desk's.
        writeLines(kSettingsFile, {"21", "2", "F", "7", "", "", "F"});
        QFile::remove(kLastRunFile);
        // Leaving the library folder makes the next entry a real change of folder.
        QDir::setCurrent(home.path());
        enterLibraryFolder(userLibraryFolder());
        // Reading back 21 shows the settings were kept and not replaced by the factory ones.
        QCOMPARE(readSettingsFile(kSettingsFile).DobaVypujcky, QString("21"));
        QVERIFY(!QFile::exists(kLastRunFile));
    }

    // With a help file present in the library, that file is opened; without one, the manual from
    // the source tree is opened.
    void helpOpensTheLibrarysHelpFileOrTheManual_data()
    {
        QTest::addColumn<bool>("helpFile");
        // clang-format off
        QTest::newRow("lendora.chm in the library") << true;
        QTest::newRow("no help file of its own")    << false;
        // clang-format on
    }
    void helpOpensTheLibrarysHelpFileOrTheManual()
    {
        QFETCH(bool, helpFile);
        ReadyLibrary lib;
        // An empty file is enough, since only its presence decides which help is opened.
        if (helpFile) QVERIFY(QFile(lib.path() + "/lendora.chm").open(QIODevice::WriteOnly));
        UrlCatcher browser;
        // File URLs go to the catcher in place of a browser; the guard unsets the handler so later
        // code reaches the real desktop again.
        QDesktopServices::setUrlHandler("file", &browser, "open");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
        TFHlavni desk;
        startDesk(desk);
        control<QPushButton>(&desk, "Button4")->click();
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
        const QString expected = helpFile ? lib.path() + "/lendora.chm" : source("docs/manual/index.html");
        // QDir::cleanPath is applied to the expected path, so it must equal the desk's URL to the
        // character.
        QCOMPARE(browser.urls, QList<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(expected))});
        // The URL has to name a file that exists, which also checks that the manual is in the
        // source tree.
        QVERIFY(QFile::exists(browser.urls.value(0).toLocalFile()));
    }

    // Nothing on the machine opens the manual (no browser, no xdg-open, or one that fails): a box says where it
    // is and how to open it. An xdg-open that opens it is handed the file, and nothing more is said.
    void helpThatNothingOpensSaysWhereTheManualIs_data()
    {
        // An empty opener sets no handler; "none" sets the program's opener with no xdg-open on
        // PATH; "exit N" writes an xdg-open script that ends with that code.
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("opened");
        // clang-format off
        QTest::newRow("the platform cannot open files")  << "" << false;
        QTest::newRow("no xdg-open")                     << "none" << false;
        QTest::newRow("xdg-open finds no browser")       << "exit 3" << false;
        QTest::newRow("xdg-open opens it")               << "exit 0" << true;
        // clang-format on
    }
    void helpThatNothingOpensSaysWhereTheManualIs()
    {
        QFETCH(QString, opener);
        QFETCH(bool, opened);
        LibraryFixture lib;
        lib.writeSettings(usualSettings());
        lib.writeLastRun(QDate(2026, 12, 16));
        // The program's own opener with an xdg-open of the test's, alone on the PATH.
        const QString bin = lib.path() + "/bin";
        const QString handed = lib.path() + "/handed";
        DesktopOpener desktop;
        // Only with a non-empty opener do file URLs go through DesktopOpener; the empty row leaves
        // the platform's own handling in place.
        if (!opener.isEmpty()) QDesktopServices::setUrlHandler("file", &desktop, "open");
        const QByteArray oldPath = qgetenv("PATH");
        const auto restore = qScopeGuard([&] {
            QDesktopServices::unsetUrlHandler("file");
            qputenv("PATH", oldPath);
        });
        QVERIFY(QDir().mkpath(bin));
        qputenv("PATH", bin.toUtf8());
        if (opener.startsWith("exit")) {
            const QString script = bin + "/xdg-open";
            // The script writes its first argument into the handed file and then runs the row's
            // exit line, so "exit 3" makes xdg-open report a failure.
            writeBytes(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + handed.toUtf8() + "'\n" + opener.toUtf8() + "\n");
            // Owner read, write and execute are enough for the shell to run it.
            QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // The spy is made before the click, so a later answered signal is caught.
        QSignalSpy answered(&desktop, &DesktopOpener::answered);
        TFHlavni desk;
        startDesk(desk);
        control<QPushButton>(&desk, "Button4")->click();
        const QString manual = QDir::cleanPath(source("docs/manual/index.html"));
        if (opener.startsWith("exit")) {
            // Waits up to 30 seconds for the script to answer; the handed file then holds the URL
            // that xdg-open received.
            QVERIFY(answered.wait(30000));
            QCOMPARE(QUrl(QString::fromUtf8(bytesOf(handed))), QUrl::fromLocalFile(manual));
        }
        // Exactly one answer per request, including the row in which no xdg-open is found.
        if (!opener.isEmpty()) QCOMPARE(answered.size(), 1);
        const auto shown = boxes().take();
        // A successful opening ends the test here, since no box may be shown.
        if (opened) {
            QCOMPARE(shown.size(), 0);
            return;
        }
        QCOMPARE(shown.size(), 1);
        // The box is informational and its text names the manual's cleaned path, so the user can
        // open the file by hand.
        QCOMPARE(shown[0].kind, msg::Kind::Information);
        QVERIFY2(
            shown[0].text.startsWith("Nápovědu se nepodařilo otevřít: systém nemá program, který by ji otevřel.\n\n"
                                     "Je v souboru:\n" +
                                     manual + "\n\nPříručku otevře kterýkoli webový prohlížeč"),
            qPrintable(shown[0].text));
    }

    // The menu entry is valid and names one main category, so that no menu lists the desk twice.
    void desktopEntryIsValidWithOneMainCategory()
    {
        QProcess validate;
        validate.start("desktop-file-validate", {source("resources/lendora.desktop")});
        // A tool that is missing or hangs fails here, with QProcess's error text as the message.
        QVERIFY2(validate.waitForFinished(20000), qPrintable(validate.errorString()));
        QCOMPARE(validate.exitCode(), 0);
        // Both output streams must be empty, so even a warning from the validator fails the test.
        QCOMPARE(QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError()), QString());
    }

    // One version, the build's: the window's title, "lendora --version" and the package.
    void oneVersionFromTheBuild()
    {
        const QString version = projectVersion();
        // An empty capture means CMakeLists.txt no longer matches the pattern, and every
        // comparison below would then pass on an empty version.
        QVERIFY(!version.isEmpty());
        QProcess p;
        p.start(binary("lendora"), {"--version"});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        // The output has to be the name, a space, the version and one newline, with nothing else.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), "Lendora " + version + "\n");
        QVERIFY(
            fileBytes(binary("CPackConfig.cmake")).contains("set(CPACK_PACKAGE_VERSION \"" + version.toUtf8() + "\")"));
        LibraryFixture lib;
        lib.writeSettings(usualSettings());
        lib.writeLastRun(QDate(2026, 12, 16));
        TFHlavni desk;
        startDesk(desk);
        // The desk's title is built from the same version as the command line output.
        QCOMPARE(desk.windowTitle(), "Lendora " + version);
    }

    void commandLinesThatAskForHelpOrAreWrongChangeNothing_data()
    {
        // Each row gives the program, its arguments, whether a display is set, the exit code
        // expected and a text that the output must contain.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        // clang-format off
        QTest::newRow("generator help")          << "lendora_generate" << QStringList{"--help"} << true << 0 << "usage: lendora_generate";
        // A misspelt option, a bad size, a bad seed and a second folder all end with code 2 and
        // the usage text.
        QTest::newRow("generator unknown")       << "lendora_generate" << QStringList{"--sizes", "demo", "x"} << true << 2 << "usage: lendora_generate";
        QTest::newRow("generator bad size")      << "lendora_generate" << QStringList{"--size", "huge", "x"} << true << 2 << "usage: lendora_generate";
        QTest::newRow("generator bad seed")      << "lendora_generate" << QStringList{"--seed", "one", "x"} << true << 2 << "usage: lendora_generate";
        QTest::newRow("generator two folders")   << "lendora_generate" << QStringList{"x", "y"} << true << 2 << "usage: lendora_generate";
        QTest::newRow("desk help")               << "lendora" << QStringList{"--help"} << true << 0 << "Použití: lendora";
        QTest::newRow("desk unknown")            << "lendora" << QStringList{"--folder", "x"} << true << 2 << "Použití: lendora";
        QTest::newRow("desk library, no folder") << "lendora" << QStringList{"--library"} << true << 2 << "Použití: lendora";
        QTest::newRow("run help")                << "scripts/run.sh" << QStringList{"--help"} << true << 0 << "usage: scripts/run.sh";
        QTest::newRow("run unknown")             << "scripts/run.sh" << QStringList{"--emtpy", "x"} << true << 2 << "usage: scripts/run.sh";
        QTest::newRow("run two folders")         << "scripts/run.sh" << QStringList{"x", "y"} << true << 2 << "usage: scripts/run.sh";
        // The only row without a display, where the script has to stop with code 1 before it runs
        // anything.
        QTest::newRow("run without a display")   << "scripts/run.sh" << QStringList{"x"} << false << 1 << "no display";
        // clang-format on
    }
    void commandLinesThatAskForHelpOrAreWrongChangeNothing()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        // The program runs in an empty temporary folder, and the last check shows that it created
        // nothing there.
        QTemporaryDir work;
        QProcess p;
        p.setWorkingDirectory(work.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // DISPLAY is set so that rows with a display get past any display check; rows without one
        // lose DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM.
        env.insert("DISPLAY", ":0");
        if (!display)
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(name);
        p.setProcessEnvironment(env);
        // Scripts are run from the source tree and programs from the build tree.
        p.start(program.startsWith("scripts/") ? source(program) : binary(program), arguments);
        QVERIFY(p.waitForFinished(20000));
        // Standard output and error are joined, because usage or error text may go to either one.
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(out.contains(output), qPrintable(out));
        QCOMPARE(filesIn(work.path()), QStringList());
    }
};

QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
