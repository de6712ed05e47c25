// The real message boxes, with no test seam in between: their text is shown as it is, data in it never
// read as markup.
#include "records/records_window.h"
#include "support/review_windows.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

// What a box showed: the text of its label and whether the label reads it as plain text.
struct Seen {
    QString text;
    bool plain = false;
};

// Looks at the next message box as soon as it is open (for at most 5 s) and closes it with Cancel, or with
// OK when it has no Cancel.
void whenBox(Seen& seen)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && clock->elapsed() < 5000) return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (!box) return;
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen = {label->text(), label->textFormat() == Qt::PlainText};
        QAbstractButton* cancel = box->button(QMessageBox::Cancel);
        (cancel ? cancel : box->button(QMessageBox::Ok))->click();
    });
    timer->start();
}

} // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT
  private slots:
    void everyKindShowsPlainText_data()
    {
        QTest::addColumn<int>("kind");
        // clang-format off
        QTest::newRow("error") << int(msg::Kind::Error);
        QTest::newRow("information") << int(msg::Kind::Information);
        QTest::newRow("confirmation") << int(msg::Kind::Confirmation);
        QTest::newRow("plain") << int(msg::Kind::Plain);
        // clang-format on
    }

    void everyKindShowsPlainText()
    {
        QFETCH(int, kind);
        const QString text = QStringLiteral("Kniha \"<b>tučně</b>\" & <i>kurzívou</i>");
        Seen seen;
        whenBox(seen);
        switch (msg::Kind(kind)) {
        case msg::Kind::Error:
            msg::error(text);
            break;
        case msg::Kind::Information:
            msg::information(text);
            break;
        case msg::Kind::Confirmation:
            QVERIFY(!msg::confirm(text));
            break;
        case msg::Kind::Plain:
            msg::plain(text);
            break;
        }
        QCOMPARE(seen.text, text);
        QVERIFY(seen.plain);
    }

    void questionNamesATitleAsTyped()
    {
        ReadyLibrary lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        lib.addMedium("Ahoj");
        TFHlavni desk;
        startDesk(desk);
        Seen seen;
        QVERIFY(inWindow<TFParametry>(control<QPushButton>(&desk, "Button2"), [&](TFParametry* w) {
            control<QTabWidget>(w, "Parametry")->setCurrentIndex(1);
            control<QLineEdit>(w, "edNazev")->setText("<b>tučně</b>");
            whenBox(seen);
            control<QPushButton>(w, "Button8")->click(); // "&Přidat", answered Cancel
        }));
        QCOMPARE(seen.text, QString("Opravdu chcete vložit médium \"<b>tučně</b>\" do databáze?"));
        QVERIFY(seen.plain);
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM media").toInt(), 1);
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "test_message_boxes.moc"
