// Every window that the desk opens closes with Escape and with its close button, and closing it so writes
// nothing: one table over the windows.
#include "support/gui_test.h"
#include "support/review_windows.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Opens the windows one from the other by the buttons named, starting at `from`, and runs `check` in the
// last one; each is closed afterwards if it is still open. True when every window opened.
bool throughWindows(QWidget* from, QStringList buttons, const std::function<void(QDialog*)>& check)
{
    if (buttons.isEmpty()) {
        check(qobject_cast<QDialog*>(from));
        return true;
    }
    const QByteArray name = buttons.takeFirst().toLatin1();
    bool inner = false;
    const bool opened = inWindow<QDialog>(control<QPushButton>(from, name.constData()),
                                          [&](QDialog* w) { inner = throughWindows(w, buttons, check); });
    return opened && inner;
}

} // namespace

class TestWindowClosing : public GuiTest {
    Q_OBJECT
  private slots:
    void escapeAndTheCloseButtonCloseIt_data()
    {
        QTest::addColumn<QStringList>("openers"); // the buttons that open it, from the desk on
        QTest::addColumn<int>("tab");             // the tab page it is on, or -1
        QTest::addColumn<QString>("typedIn");     // the edit typed into before Escape; none: Escape on the window
        QTest::addColumn<bool>("escapeCloses");
        QTest::addColumn<QString>("closeButton");
        // clang-format off
        QTest::newRow("records, customers") << QStringList{"Button2"} << 0 << "Edit7" << true << "Button3";
        QTest::newRow("records, media") << QStringList{"Button2"} << 1 << "Edit8" << false << "Button10";
        QTest::newRow("history") << QStringList{"Button6"} << -1 << "Edit4" << true << "Button1";
        QTest::newRow("debtors") << QStringList{"Button3"} << -1 << "Edit1" << true << "Button8";
        QTest::newRow("settings") << QStringList{"btnNastav"} << -1 << "Edit2" << true << "Button1";
        QTest::newRow("return") << QStringList{"btnVrat"} << -1 << "" << true << "Button2";
        QTest::newRow("administration") << QStringList{"btnSprava"} << -1 << "" << true << "btnZavrit";
        QTest::newRow("printed notices") << QStringList{"btnSprava", "btnUpominky"} << -1 << "" << true << "btnZavrit";
        QTest::newRow("statistics") << QStringList{"btnSprava", "btnStatistiky"} << -1 << "" << true << "btnZavrit";
        // clang-format on
    }

    void escapeAndTheCloseButtonCloseIt()
    {
        QFETCH(QStringList, openers);
        QFETCH(int, tab);
        QFETCH(QString, typedIn);
        QFETCH(bool, escapeCloses);
        QFETCH(QString, closeButton);
        // Novák has a medium out, so that the return can be opened.
        ReadyLibrary lib;
        const int novak = lib.addCustomer("1.A", "Novák", "Jan");
        lib.addLoan(novak, lib.addMedium("Ostrov", "Autor", "Kniha", 100, "Vypůjčeno"), QDate(2026, 12, 1),
                    QDate(2026, 12, 20), "Vypůjčeno");
        lib.addMedium("Babička");
        const QByteArray settings = bytesOf("nastaveni.cfg");
        const QStringList rows = libraryRows();
        TFHlavni desk;
        startDesk(desk);
        control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(1); // "Vrátit"
        const auto onPage = [&](QDialog* w) {
            if (tab >= 0) control<QTabWidget>(w, "Parametry")->setCurrentIndex(tab);
        };

        bool open = true;
        QVERIFY(throughWindows(&desk, openers, [&](QDialog* w) {
            onPage(w);
            QWidget* target = w;
            if (!typedIn.isEmpty()) {
                auto* edit = control<QLineEdit>(w, typedIn.toLatin1().constData());
                edit->setText(QStringLiteral("99"));
                target = edit;
            }
            QTest::keyClick(target, Qt::Key_Escape);
            open = w->isVisible();
        }));
        QCOMPARE(!open, escapeCloses);
        QVERIFY(throughWindows(&desk, openers, [&](QDialog* w) {
            onPage(w);
            control<QPushButton>(w, closeButton.toLatin1().constData())->click();
            open = w->isVisible();
        }));
        QVERIFY(!open);

        QCOMPARE(bytesOf("nastaveni.cfg"), settings);
        QCOMPARE(desk.settings.DobaVypujcky, QString("14"));
        QCOMPARE(libraryRows(), rows);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }
};

QTEST_MAIN(TestWindowClosing)
#include "test_window_closing.moc"
