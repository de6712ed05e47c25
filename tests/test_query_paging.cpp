// The query object over results larger than what it reads at once: the count, moves, locate and rows far
// from the start, and writes to the tables while a result is open.
#include "data/base/dates.h"
#include "data/db/query.h"
#include "support/fixture.h"

#include <QtTest>

namespace {

// Customers 1..n with surnames P00001.. and birth dates a day apart from 1 Jan 2000 on.
void addCustomers(int n)
{
    LibraryFixture::exec(
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?)"
        " INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Datum_Naroz, Dluhy)"
        " SELECT '1.A', printf('P%05d', i), 'Jan', date('2000-01-01', '+' || (i - 1) || ' days'), i % 7"
        " FROM k",
        {n});
}

QString surname(int i)
{
    return QString("P%1").arg(i, 5, 10, QChar('0'));
}

} // namespace

class TestQueryPaging : public QObject {
    Q_OBJECT
  private slots:
    // Below and above the number of rows that are counted while stepping through them, and with a
    // condition whose parameters the count must bind as well.
    void countMatchesTheEngine_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("pattern");
        // clang-format off
        QTest::newRow("one page") << 40 << "%";
        QTest::newRow("a few pages") << 300 << "%";
        QTest::newRow("counted by the engine") << 25000 << "%";
        QTest::newRow("a tenth of many, counted while stepping") << 25000 << "%0";
        QTest::newRow("nothing") << 25000 << "X%";
        // clang-format on
    }
    void countMatchesTheEngine()
    {
        QFETCH(int, rows);
        QFETCH(QString, pattern);
        LibraryFixture f;
        addCustomers(rows);
        const int expected =
            LibraryFixture::scalar("SELECT count(*) FROM zakaznici WHERE Prijmeni LIKE ?", {"P" + pattern}).toInt();
        Query q;
        q.setSql({"SELECT * FROM zakaznici", "WHERE Prijmeni LIKE :ParPrijmeni;  "});
        q.setText("ParPrijmeni", "P" + pattern);
        q.open();
        QCOMPARE(q.recordCount(), expected);
        QCOMPARE(q.isEmpty(), expected == 0);
        QCOMPARE(q.recNo(), expected ? 1 : 0);
    }

    void movesReachEveryRowInOrder()
    {
        LibraryFixture f;
        addCustomers(300);
        Query q;
        QList<int> scrolled;
        q.afterScroll = [&] { scrolled << q.recNo(); };
        q.setSql({"SELECT * FROM zakaznici ORDER BY Prijmeni DESC"});
        q.open();
        q.last();
        QCOMPARE(q.recNo(), 300);
        QCOMPARE(q.text("Prijmeni"), surname(1));
        q.moveTo(150);
        QCOMPARE(q.text("Prijmeni"), surname(151));
        q.prior();
        QCOMPARE(q.text("Prijmeni"), surname(152));
        QCOMPARE(q.text("Datum_Naroz"), formatDate(QDate(2000, 1, 1).addDays(151)));
        QCOMPARE(q.integer("Dluhy"), 152 % 7);
        q.first();
        QCOMPARE(q.text("Prijmeni"), surname(300));
        QCOMPARE(scrolled, QList<int>({1, 300, 150, 149, 1}));

        // Row after row through the whole result, as a pass over all rows reads it.
        for (int expected = 300; expected >= 1; --expected, q.next())
            QCOMPARE(q.text("Prijmeni"), surname(expected));
        QCOMPARE(q.recNo(), 300);
    }

    void locateAndFarRowsPastTheFirstPage()
    {
        LibraryFixture f;
        addCustomers(25000);
        Query q;
        q.setSql({"SELECT Prijmeni, ID_Osoby, Datum_Naroz FROM zakaznici"});
        q.open();
        QCOMPARE(q.textAt(24999, q.fieldIndex("Prijmeni")), surname(25000));
        QCOMPARE(q.textAt(12000, q.fieldIndex("Datum_Naroz")), formatDate(QDate(2000, 1, 1).addDays(12000)));
        QCOMPARE(q.textAt(25000, q.fieldIndex("Prijmeni")), QString());
        QCOMPARE(q.recNo(), 1); // reading a row does not move to it

        QVERIFY(q.locate("id_osoby", 24321));
        QCOMPARE(q.recNo(), 24321);
        QCOMPARE(q.text("Prijmeni"), surname(24321));
        QVERIFY(q.locate("Prijmeni", surname(5))); // back among the rows read first
        QCOMPARE(q.recNo(), 5);
        QVERIFY(!q.locate("Prijmeni", "P99999"));
        QCOMPARE(q.recNo(), 5);
        QVERIFY(q.locate("ID_Osoby", QString("300")));
        QCOMPARE(q.integer("ID_Osoby"), 300);
    }

    // Rows equal in the sort order: an index may give their keys in another order than the whole rows come in,
    // yet locate lands on the row with the key asked for.
    void locateAmongRowsEqualInTheSortOrder()
    {
        LibraryFixture f;
        addCustomers(25000);
        LibraryFixture::exec("CREATE INDEX zakaznici_jmeno_prijmeni ON zakaznici (Jmeno, Prijmeni DESC)");
        Query q;
        q.setSql(
            {"SELECT * FROM zakaznici", "ORDER BY Jmeno || ''"}); // every customer is "Jan"; sorted, not by the index
        q.open();
        for (const int id : {24000, 7, 12345}) {
            QVERIFY(q.locate("ID_Osoby", id));
            QCOMPARE(q.integer("ID_Osoby"), id);
            QCOMPARE(q.text("Prijmeni"), surname(id));
        }
    }

    // A list in the order of its keys reads its last pages from its end. Rows deleted after the open put
    // those pages off the count; a row located by its key is still the one with that key.
    void locateInAKeyedListAfterRowsWentAway()
    {
        LibraryFixture f;
        addCustomers(300);
        Query q;
        q.setSql({"SELECT * FROM zakaznici"});
        q.setPositionSql("ID_Osoby", {"SELECT (SELECT count(*) FROM zakaznici WHERE ID_Osoby < :ParKlic)",
                                      "WHERE EXISTS (SELECT 1 FROM zakaznici WHERE ID_Osoby = :ParKlic)"});
        q.open();
        QCOMPARE(q.textAt(299, q.fieldIndex("Prijmeni")), surname(300)); // read from the end
        LibraryFixture::exec("DELETE FROM zakaznici WHERE ID_Osoby BETWEEN 5 AND 9");
        QVERIFY(q.locate("ID_Osoby", 290));
        QCOMPARE(q.integer("ID_Osoby"), 290);
        QCOMPARE(q.text("Prijmeni"), surname(290));
        QCOMPARE(q.recNo(), 285);
    }

    // Writes run on the same connection between reads: nothing of the open result holds them up, the rows
    // read keep their values, the count stays, and a row read later comes from the tables as they are.
    void writesBetweenReads()
    {
        LibraryFixture f;
        addCustomers(300);
        Query list;
        list.setSql({"SELECT ID_Osoby, Prijmeni, Dluhy FROM zakaznici"});
        list.open();
        list.moveTo(10);

        Query write;
        write.setSql({"UPDATE zakaznici SET Prijmeni = :ParPrijmeni WHERE ID_Osoby = :ParIdOsoby"});
        {
            Transaction transaction;
            for (const int id : {10, 250}) {
                write.setText("ParPrijmeni", QString("Nový %1").arg(id));
                write.setInt("ParIdOsoby", id);
                write.exec();
            }
            transaction.commit();
        }
        QCOMPARE(list.text("Prijmeni"), surname(10)); // the current row as it was read
        QCOMPARE(list.textAt(249, list.fieldIndex("Prijmeni")), QString("Nový 250"));
        QCOMPARE(list.recordCount(), 300);

        // A write that is rolled back while the result is open leaves it readable.
        {
            Transaction transaction;
            write.setSql({"DELETE FROM zakaznici WHERE ID_Osoby > 100"});
            write.exec();
        }
        list.moveTo(120);
        QCOMPARE(list.integer("ID_Osoby"), 120);
        list.close();
        list.open();
        QCOMPARE(list.recordCount(), 300);
        QVERIFY(list.locate("Prijmeni", "Nový 250"));

        // Rows deleted after the open read as empty; the count stays that of the open.
        write.setSql({"DELETE FROM zakaznici WHERE ID_Osoby > 280"});
        write.exec();
        list.moveTo(290);
        QCOMPARE(list.recNo(), 290);
        QCOMPARE(list.text("Prijmeni"), QString());
        QCOMPARE(list.integer("Dluhy"), 0);
        QCOMPARE(list.recordCount(), 300);
    }
};

QTEST_MAIN(TestQueryPaging)
#include "test_query_paging.moc"
