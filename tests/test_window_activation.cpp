// A window's activation: run once, when the window is first shown (a dialog as it is shown, the desk once it is
// on screen), an exception in it shown in the error box; showing the window again does not run it again.
#include "data/base/errors.h"
#include "support/fixture.h"
#include "support/gui_test.h"
#include "ui/handlers.h"

#include <QCoreApplication>
#include <QWidget>
#include <QtTest>

namespace {

// A window that records when its own show handling and its activation run.
class Window : public QWidget {
  public:
    Window(Activation::When when, bool fail)
        : activation(
              this,
              [this, fail] {
                  steps << QStringLiteral("FormActivate");
                  if (fail) throw ConversionError(QStringLiteral("'x' is not a valid integer value"));
              },
              when)
    {
    }
    QStringList steps;
    Activation activation;

  protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        steps << QStringLiteral("showEvent");
    }
};

} // namespace

Q_DECLARE_METATYPE(Activation::When)

class TestWindowActivation : public GuiTest {
    Q_OBJECT
  private slots:
    void runsOnceWhenFirstShown_data()
    {
        QTest::addColumn<Activation::When>("when");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QStringList>("duringShow"); // what has run when show() returns
        const QStringList both = {"showEvent", "FormActivate"};
        // clang-format off
        QTest::newRow("dialog") << Activation::When::Shown << false << both;
        QTest::newRow("dialog, activation fails") << Activation::When::Shown << true << both;
        QTest::newRow("desk") << Activation::When::OnScreen << false << QStringList{"showEvent"};
        QTest::newRow("desk, activation fails") << Activation::When::OnScreen << true << QStringList{"showEvent"};
        // clang-format on
    }

    void runsOnceWhenFirstShown()
    {
        QFETCH(Activation::When, when);
        QFETCH(bool, fail);
        if (fail) boxes().answer(true);
        Window w(when, fail);
        QVERIFY(!w.activation.started());
        w.show();
        QTEST(w.steps, "duringShow");
        QVERIFY(w.activation.started());
        QTRY_COMPARE(w.steps, QStringList({"showEvent", "FormActivate"}));
        if (when == Activation::When::OnScreen) QTRY_VERIFY(w.isActiveWindow());
        // The failure reaches the error box and ends there.
        const auto shown = boxes().take();
        QCOMPARE(shown.size(), fail ? 1 : 0);
        if (fail) QCOMPARE(shown[0].text, QString("'x' is not a valid integer value"));

        // Hidden and shown again (minimised and restored, say): the activation does not run again.
        w.hide();
        w.show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(w.steps, QStringList({"showEvent", "FormActivate", "showEvent"}));
        QVERIFY2(!boxes().unexpected(), qPrintable(boxes().describe()));
    }
};

QTEST_MAIN(TestWindowActivation)
#include "test_window_activation.moc"
