// The record of debts paid: each payment made at the desk leaves one row (customer, day, amount) in the same
// transaction as the debt it clears; a payment not made leaves none.
#include "data/lending/payments.h"
#include "support/desk.h"
#include "support/gui_test.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

namespace {

QList<QVariantList> payments()
{
    // Rows are read in the order they were inserted (by ID_Platby), with the date compared as
    // text.
    QSqlQuery q(QStringLiteral("SELECT ID_Osoby, Datum, Castka FROM platby ORDER BY ID_Platby"));
    QList<QVariantList> rows;
    while (q.next())
        rows << QVariantList{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
    return rows;
}

} // namespace

class TestPayments : public GuiTest {
    Q_OBJECT
  private slots:
    void paymentAtTheDeskIsRecorded_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("debtLeft");
        QTest::addColumn<int>("recorded");
        // clang-format off
        QTest::newRow("paid")         << true  << 0  << 1;
        // Declining keeps the debt and records nothing.
        QTest::newRow("not confirmed") << false << 25 << 0;
        // clang-format on
    }

    void paymentAtTheDeskIsRecorded()
    {
        QFETCH(bool, confirmed);
        QFETCH(int, debtLeft);
        QFETCH(int, recorded);
        ReadyLibrary f;
        const int dvorak = f.addCustomer("2.B", "Dvořák", "Ota", 25, 100);
        TFHlavni desk;
        startDesk(desk);
        // Dvořák must be the current row, because Button7 acts on the selected customer.
        QVERIFY(desk.Query1.locate("ID_Osoby", dvorak));
        boxes().answer(confirmed);
        control<QPushButton>(&desk, "Button7")->click();
        QCOMPARE(boxes().take().size(), 1);
        QCOMPARE(LibraryFixture::scalar("SELECT Dluhy FROM zakaznici WHERE ID_Osoby = ?", {dvorak}).toInt(), debtLeft);
        const QList<QVariantList> expected = {{dvorak, QString("2026-12-16"), 25}};
        // mid(0, recorded) gives the single expected row, or an empty list when nothing should be
        // recorded.
        QCOMPARE(payments(), expected.mid(0, recorded));
        // With no payment, the first payment date is a null QDate.
        QCOMPARE(firstRecordedPayment(), recorded ? QDate(2026, 12, 16) : QDate());
    }

    void nothingRecordedForNothingPaid()
    {
        LibraryFixture f;
        // A zero amount must leave no row.
        recordPayment(f.addCustomer("2.B", "Dvořák", "Ota"), 0);
        QVERIFY(payments().isEmpty());
    }
};

QTEST_MAIN(TestPayments)
#include "test_payments.moc"
