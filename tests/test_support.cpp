// The test support itself: a test that leaves a box unseen, an answer unused or a modal window open fails in
// its cleanup, and a control that is not there fails the test with its name while the run goes on. The
// faulty tests run in a child process (this program again, as the sample), whose report is read here.
#include "support/desk.h"
#include "support/gui_test.h"
#include "ui/message_boxes.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

const char* const kSampleVariable = "LENDORA_SUPPORT_SAMPLE";

} // namespace

// Tests as they should not be written, and two as they should; run only as the child process.
class Sample : public GuiTest {
    Q_OBJECT

  private slots:
    void boxShownAndNeverTaken() { msg::information(QStringLiteral("Záloha je hotová.")); }
    void confirmationWithNoAnswer()
    {
        QVERIFY(!msg::confirm(QStringLiteral("Opravdu chcete smazat?")));
        QCOMPARE(boxes().take().size(), 1);
    }
    void boxAnsweredButNeverTaken()
    {
        boxes().answer(true);
        QVERIFY(msg::confirm(QStringLiteral("Opravdu chcete smazat?")));
    }
    void answerNeverUsed() { boxes().answer(true); }
    void boxOfTheTestsOwnSeamLeftUnseen()
    {
        MessageBoxes own;
        own.answer(true);
        msg::error(QStringLiteral("Formát data je chybný!"));
    }
    void modalWindowLeftOpen()
    {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    void missingControl()
    {
        QWidget window;
        press(&window, "Button9"); // on a null pointer this would end the process
        QVERIFY(window.findChildren<QPushButton*>().isEmpty());
    }
    void boxTakenAndChecked()
    {
        boxes().answer(false);
        QVERIFY(!msg::confirm(QStringLiteral("Opravdu chcete smazat?")));
        QCOMPARE(boxes().take().value(0).text, QString("Opravdu chcete smazat?"));
    }
    void boxesIgnoredOnPurpose()
    {
        msg::information(QStringLiteral("Hotovo."));
        boxes().ignoreRest(); // this test is about nothing but ignoreRest()
    }
};

class TestSupport : public QObject {
    Q_OBJECT

    QString report_;

    // What the sample's report says about one of its functions, up to the next function's result.
    QString resultOf(const QString& function) const
    {
        const QString head = QStringLiteral(": Sample::%1()").arg(function);
        const qsizetype at = report_.indexOf(head);
        if (at < 0) return QString();
        const qsizetype lineStart = report_.lastIndexOf(QLatin1Char('\n'), at) + 1;
        static const QRegularExpression nextResult(QStringLiteral("\n(PASS|FAIL!|XFAIL|XPASS|SKIP|QWARN|QDEBUG) "));
        const QRegularExpressionMatch next = nextResult.match(report_, at);
        return report_.mid(lineStart, next.hasMatch() ? next.capturedStart() - lineStart : -1);
    }

  private slots:
    void initTestCase()
    {
        QProcess sample;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kSampleVariable), QStringLiteral("1"));
        sample.setProcessEnvironment(env);
        sample.setProcessChannelMode(QProcess::MergedChannels);
        sample.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(sample.waitForFinished(60000));
        report_ = QString::fromUtf8(sample.readAll());
        QCOMPARE(sample.exitStatus(), QProcess::NormalExit); // a missing control does not end the process
        QVERIFY2(report_.contains(QStringLiteral("Totals: 4 passed, 7 failed")), qPrintable(report_));
    }

    void reportsEachFaultOfTheTest_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("says"); // what the report says, in parts divided by |
        // clang-format off
        QTest::newRow("box never taken")         << "boxShownAndNeverTaken"           << "FAIL!" << "did not take, answers it did not use:\ninformation: Záloha je hotová.";
        QTest::newRow("confirmation, no answer") << "confirmationWithNoAnswer"        << "FAIL!" << "a confirmation was shown with no answer queued";
        QTest::newRow("answered, never taken")   << "boxAnsweredButNeverTaken"        << "FAIL!" << "did not use:\nconfirmation: Opravdu chcete smazat?";
        QTest::newRow("answer never used")       << "answerNeverUsed"                 << "FAIL!" << "1 answer(s) never used";
        QTest::newRow("the test's own seam")     << "boxOfTheTestsOwnSeamLeftUnseen"  << "FAIL!" << "error: Formát data je chybný!";
        QTest::newRow("modal window left open")  << "modalWindowLeftOpen"             << "FAIL!" << "a modal window was left open: QDialog";
        QTest::newRow("missing control")         << "missingControl"                  << "FAIL!" << "no control \"Button9\" (QPushButton) in QWidget";
        QTest::newRow("box taken and checked")   << "boxTakenAndChecked"              << "PASS"  << "";
        QTest::newRow("boxes ignored")           << "boxesIgnoredOnPurpose"           << "PASS"  << "";
        // clang-format on
    }
    void reportsEachFaultOfTheTest()
    {
        QFETCH(QString, function);
        QFETCH(QString, result);
        QFETCH(QString, says);
        const QString found = resultOf(function);
        QVERIFY2(found.startsWith(result + QLatin1Char(' ')), qPrintable(found));
        for (const QString& part : says.split(QLatin1Char('|')))
            QVERIFY2(found.contains(part), qPrintable(found));
    }

    void missingControlFailsOnceAndGoesOn()
    {
        // The lines after the missing control ran on a stand-in outside the window: one failure, no second.
        QCOMPARE(resultOf(QStringLiteral("missingControl")).count(QStringLiteral("FAIL!")), 1);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kSampleVariable)) {
        Sample sample;
        return QTest::qExec(&sample, argc, argv);
    }
    TestSupport test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_support.moc"
