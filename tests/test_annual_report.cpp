// "Výroční výkaz": the report's counts against SQL counts of its own on a generated library with renewals over
// two years, the edges of a year (a medium acquired after it, discarded in it, without a category; a pupil turning
// 15 in it, added after it), and the window: the form's rows with their numbers, the copy, the CSV file (a stored
// category that would be a formula never reaches it), the PDF.
#include "data/base/stock_words.h"
#include "data/db/database.h"
#include "data/library/library_folder.h"
#include "data/school/annual_report.h"
#include "reviews/annual_report_window.h"
#include "support/desk.h"
#include "support/gui_test.h"
#include "ui/file_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

namespace {

using Counts = std::map<QString, int64_t>;

// Counts by the report's row of a category (the six, or "" for the rest) of a query whose rows are a category
// and a count, with the year bound to every "?".
Counts byReportRow(const QString& sql, int year)
{
    QSqlQuery q;
    q.prepare(sql);
    // Binds the year as text once for each '?' in the query, so the stock query, which compares
    // the year twice, gets it twice. Each comparison therefore casts or compares text, never an
    // integer parameter.
    for (int i = 0; i < sql.count('?'); ++i)
        q.addBindValue(QString::number(year));
    // A failed query only warns and leaves the counts empty. The mismatch then shows up in the
    // callers' QVERIFY2 with the year and category named.
    if (!q.exec()) qWarning() << q.lastError().text();
    Counts counts;
    while (q.next()) {
        const QString category = q.value(0).toString();
        // Any category outside the report's six goes to the "" key and is summed there. That
        // includes NULL, which toString makes empty, and a stored text like "komiks". For example,
        // 3 rows without a category and 2 of "komiks" give counts[""] == 5.
        counts[fond::reportCategories().contains(category) ? category : QString()] += q.value(1).toLongLong();
    }
    return counts;
}

// Replaces every "YEAR" in the text with the number, so 'YEAR-%' becomes '2025-%' and "YEAR -
// CAST(...)" becomes "2025 - CAST(...)". Nothing is bound here.
int64_t count(const QString& sql, int year)
{
    return LibraryFixture::scalar(QString(sql).replace("YEAR", QString::number(year))).toLongLong();
}

// A row of the report's table by its first cell.
CategoryCounts rowNamed(const AnnualReport& report, const QString& category)
{
    // A name that matches no row yields a row named "(none)" instead of failing here. The
    // comparison of its counts' text then fails with both texts shown.
    for (const CategoryCounts& c : report.categories)
        if (c.category == category) return c;
    return {"(none)"};
}

QString countsText(const CategoryCounts& c)
{
    // Gives stock, acquired, discarded and loans in that order, matching the "counts" column of
    // the data table, e.g. "1 1 0 1". Renewals are left out.
    return QString("%1 %2 %3 %4").arg(c.stock).arg(c.acquired).arg(c.discarded).arg(c.loans);
}

} // namespace

// Checks the annual report three ways: against independent SQL on a generated library, on single
// media and pupils at the edges of 2025, and through the window's table, copy, CSV and PDF.
class TestAnnualReport : public GuiTest {
    Q_OBJECT
  private slots:
    // The generator's demo library, with its categories, acquisitions, discards and birth dates: every year's
    // report as SQL counts it in its own way (by the year's text, by joins rather than EXISTS).
    void countsMatchSqlOnAGeneratedLibrary()
    {
        // The temporary folder is removed when the test ends. The scope guard is declared after
        // it, so it runs first and closes the database before its file goes.
        QTemporaryDir generated;
        const QString generator = qEnvironmentVariable("LENDORA_BINARY_DIR") + "/lendora_generate";
        // The fixed seed makes the generated library the same on every run. A non-zero exit code
        // of the generator fails the test before any database is opened.
        QCOMPARE(QProcess::execute(generator, {"--size", "demo", "--seed", "5", generated.path()}), 0);
        openDatabase(QDir(generated.path()).filePath(kDatabaseFile));
        const auto closer = qScopeGuard([] { closeDatabase(); });

        // The loop runs from the year before the earliest acquisition to the year of the latest
        // loan. Both years are read as the first four characters of their dates.
        const int first = LibraryFixture::scalar("SELECT min(substr(Ziskano, 1, 4)) FROM media").toInt();
        const int last = LibraryFixture::scalar("SELECT max(substr(Datum_Pujc, 1, 4)) FROM historie").toInt();
        QVERIFY(first > 2000 && last >= first);
        CategoryCounts seen;
        int64_t readers = 0, under15 = 0, over15 = 0, withoutCategory = 0, registered = 0;
        int yearsWithRenewals = 0;
        // Starting at first - 1 also checks a year before any acquisition, where only media
        // without an acquisition date can be in stock.
        for (int year = first - 1; year <= last; ++year) {
            const AnnualReport r = annualReport(year);
            QCOMPARE(r.categories.size(), size_t(7));
            // A medium is in stock at the year's end if it was acquired by then and either never
            // discarded or discarded in a later year. An undated acquisition becomes year 0
            // through '0000', so it is in stock every year. For example, acquired 2019 and
            // discarded 2025-06-30 counts for 2024 but not for 2025.
            const Counts stock = byReportRow(
                "SELECT m.Kategorie, count(*) FROM media m LEFT JOIN ubytky u ON u.ID_Media = m.ID_Media"
                " WHERE CAST(substr(ifnull(m.Ziskano, '0000'), 1, 4) AS INTEGER) <= CAST(? AS INTEGER)"
                " AND (u.Vyrazeno IS NULL OR CAST(substr(u.Vyrazeno, 1, 4) AS INTEGER) > CAST(? AS INTEGER))"
                " GROUP BY m.Kategorie",
                year);
            // strftime of a NULL date is NULL and equals no year, so a medium without Ziskano is
            // never counted as acquired.
            const Counts acquired =
                byReportRow("SELECT Kategorie, count(*) FROM media WHERE strftime('%Y', Ziskano) = ?"
                            " GROUP BY Kategorie",
                            year);
            const Counts discarded = byReportRow("SELECT m.Kategorie, count(*) FROM media m JOIN ubytky u ON"
                                                 " u.ID_Media = m.ID_Media WHERE strftime('%Y', u.Vyrazeno) = ?"
                                                 " GROUP BY m.Kategorie",
                                                 year);
            // The LEFT JOIN keeps loans whose medium no longer exists; their NULL category lands
            // in the "" row.
            const Counts loans = byReportRow("SELECT m.Kategorie, count(*) FROM historie h LEFT JOIN media m ON"
                                             " m.ID_Media = h.ID_Media WHERE strftime('%Y', h.Datum_Pujc) = ?"
                                             " GROUP BY m.Kategorie",
                                             year);
            // A category the query returned no row for counts as zero.
            const auto in = [](const Counts& counts, const QString& key) {
                return counts.count(key) ? counts.at(key) : 0;
            };
            // Only stock and loans are summed across rows here. The total's acquired and discarded
            // are not compared with the rows.
            CategoryCounts total;
            for (const CategoryCounts& c : r.categories) {
                const QString at = QString("%1 %2").arg(year).arg(c.category);
                QVERIFY2(c.stock == in(stock, c.category), qPrintable(at));
                QVERIFY2(c.acquired == in(acquired, c.category), qPrintable(at));
                QVERIFY2(c.discarded == in(discarded, c.category), qPrintable(at));
                QVERIFY2(c.loans == in(loans, c.category), qPrintable(at));
                total.stock += c.stock;
                total.loans += c.loans;
            }
            QCOMPARE(r.total.stock, total.stock);
            QCOMPARE(r.total.loans, total.loans);
            // Every history row dated in the year counts, matched by the text prefix rather than
            // strftime.
            QCOMPARE(r.total.loans, count("SELECT count(*) FROM historie WHERE Datum_Pujc LIKE 'YEAR-%'", year));

            // Counts distinct people, so two loans of one pupil make one reader.
            QCOMPARE(r.readers,
                     count("SELECT count(DISTINCT ID_Osoby) FROM historie WHERE Datum_Pujc LIKE 'YEAR-%'", year));
            // Age is the year minus the birth year, with no month or day. A pupil born in 2010 is
            // 15 for all of 2025 and counts under 15 only up to the year before. A birth date
            // strftime cannot read gives NULL and falls in neither group.
            QCOMPARE(r.under15, count("SELECT count(*) FROM zakaznici z WHERE YEAR - CAST(strftime('%Y', z.Datum_Naroz)"
                                      " AS INTEGER) < 15 AND z.ID_Osoby IN (SELECT ID_Osoby FROM historie"
                                      " WHERE Datum_Pujc LIKE 'YEAR-%')",
                                      year));
            // The IN over zakaznici leaves out readers whose customer row was deleted. They, and
            // those without a readable birth date, can only be in ageUnknown.
            QCOMPARE(r.over15, count("SELECT count(*) FROM zakaznici z WHERE YEAR - CAST(strftime('%Y', z.Datum_Naroz)"
                                     " AS INTEGER) >= 15 AND z.ID_Osoby IN (SELECT ID_Osoby FROM historie"
                                     " WHERE Datum_Pujc LIKE 'YEAR-%')",
                                     year));
            // Each reader falls in exactly one of the three age groups.
            QCOMPARE(r.under15 + r.over15 + r.ageUnknown, r.readers);

            // Renewals on their day, those without one in the year of their loan; by the medium's category.
            const Counts renewals = byReportRow(
                "SELECT m.Kategorie, count(*) FROM prodlouzeni p JOIN historie h ON h.ID_Vypujcky = p.ID_Vypujcky"
                " LEFT JOIN media m ON m.ID_Media = h.ID_Media"
                " WHERE strftime('%Y', coalesce(p.Datum, h.Datum_Pujc)) = ? GROUP BY m.Kategorie",
                year);
            // Compared per category only; the renewals' total is checked over all years at the
            // end.
            for (const CategoryCounts& c : r.categories)
                QVERIFY2(c.renewals == in(renewals, c.category),
                         qPrintable(QString("%1 %2").arg(year).arg(c.category)));
            // The pupils in the library at the year's end, and of them those under 15 then.
            QCOMPARE(r.registered,
                     count("SELECT count(*) FROM zakaznici WHERE ifnull(Pridano, '0000') <= 'YEAR-12-31'", year));
            // Same year-difference age as for readers. '0000' sorts before any 'YEAR-12-31', so a
            // pupil without Pridano is registered in every year.
            QCOMPARE(r.registeredUnder15,
                     count("SELECT count(*) FROM zakaznici WHERE ifnull(Pridano, '0000') <= 'YEAR-12-31' AND"
                           " YEAR - CAST(strftime('%Y', Datum_Naroz) AS INTEGER) < 15",
                           year));
            // total() gives 0.0 rather than NULL when nothing matches, so the cast yields 0. round
            // takes halves away from zero, so a price of 199.5 becomes 200.
            QCOMPARE(r.purchases, count("SELECT CAST(round(total(Cena)) AS INTEGER) FROM media WHERE Nabyti = 'nákup'"
                                        " AND strftime('%Y', Ziskano) = 'YEAR'",
                                        year));
            // The form's rows say the same.
            const std::vector<QStringList> table = annualReportTable(r);
            // Column 0 holds the form's row number and column 2 its value. An absent number gives
            // "", so the comparison fails and shows it.
            const auto formRow = [&](const QString& number) {
                for (const QStringList& row : table)
                    if (row[0] == number) return row[2];
                return QString();
            };
            QCOMPARE(formRow("0102"), QString::number(r.total.stock));
            QCOMPARE(formRow("0201"), QString::number(r.registered));
            QCOMPARE(formRow("0202"), QString::number(r.registeredUnder15));
            // Row 0301 is loans and renewals together. In the window test, 2 loans and 1 renewal
            // of 2025 give 3.
            QCOMPARE(formRow("0301"), QString::number(r.total.loans + r.total.renewals));
            if (r.total.renewals > 0) ++yearsWithRenewals;
            seen.renewals += r.total.renewals;
            registered += r.registered;
            seen.acquired += r.total.acquired;
            seen.discarded += r.total.discarded;
            seen.loans += r.total.loans;
            readers += r.readers;
            under15 += r.under15;
            over15 += r.over15;
            // back() is the row of media without a report category.
            withoutCategory += r.categories.back().stock;
            // Checked only in the last year; earlier years may still have empty categories.
            if (year == last)
                for (const CategoryCounts& c : r.categories)
                    QVERIFY2(c.stock > 0, qPrintable(c.category)); // the generator fills every category
        }
        // These lower bounds make sure the generated library actually exercises each count.
        // Otherwise the comparisons above could pass on zeros.
        QVERIFY(seen.acquired > 50);
        QVERIFY(seen.discarded > 3);
        QVERIFY(seen.loans > 200);
        QVERIFY(readers > 30 && under15 > 0 && over15 > 0);
        QVERIFY(withoutCategory > 0);
        // Renewals of two years, some of them recorded without their day.
        QVERIFY(yearsWithRenewals >= 2);
        // The renewals of all the loop's years add up to every row of prodlouzeni. So no renewal,
        // dated or taken from its loan's day, falls outside the years checked.
        QCOMPARE(seen.renewals, LibraryFixture::scalar("SELECT count(*) FROM prodlouzeni").toLongLong());
        QVERIFY(LibraryFixture::scalar("SELECT count(*) FROM prodlouzeni WHERE Datum IS NULL").toInt() > 5);
        QVERIFY(LibraryFixture::scalar("SELECT count(*) FROM prodlouzeni WHERE Datum IS NOT NULL").toInt() > 5);
        // Both sides are summed over all years: pupils registered at each year's end against
        // readers of each year.
        QVERIFY(registered > readers);
    }

    // One medium at an edge of the year 2025 in its category's row, the row of "Celkem" the same; the rows of the
    // other categories empty.
    void mediumAtTheEdgesOfTheYear_data()
    {
        QTest::addColumn<QString>("acquired");
        QTest::addColumn<QString>("discarded");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("row");
        // The counts are those of the medium's row, which must equal the "Celkem" row because the
        // library holds this one medium.
        QTest::addColumn<QString>("counts"); // stock at the year's end, acquired, discarded, loans
        // clang-format off
        QTest::newRow("acquired in the year")           << "2025-03-01" << ""           << fond::NaucnaDeti   << fond::NaucnaDeti   << "1 1 0 1";
        // 31 December still belongs to the year, so the medium is both acquired and in stock.
        QTest::newRow("acquired on 31 December")        << "2025-12-31" << ""           << fond::KrasnaDeti   << fond::KrasnaDeti   << "1 1 0 1";
        // The loan of 2025-06-01 still counts, although the medium was acquired only in 2026.
        QTest::newRow("acquired after the year")        << "2026-01-01" << ""           << fond::Zvukove      << fond::Zvukove      << "0 0 0 1";
        // Discarded in 2025: out of stock at the year's end and counted as discarded.
        QTest::newRow("discarded in the year")          << "2019-05-01" << "2025-06-30" << fond::Obrazove     << fond::Obrazove     << "0 0 1 1";
        QTest::newRow("acquired and discarded in it")   << "2025-01-01" << "2025-12-31" << fond::NaucnaDospeli << fond::NaucnaDospeli << "0 1 1 1";
        QTest::newRow("discarded after the year")       << "2019-05-01" << "2026-01-01" << fond::KrasnaDospeli << fond::KrasnaDospeli << "1 0 0 1";
        // Discarded on the last day of 2024: neither in stock nor discarded in 2025.
        QTest::newRow("discarded the year before")      << "2019-05-01" << "2024-12-31" << fond::KrasnaDospeli << fond::KrasnaDospeli << "0 0 0 1";
        QTest::newRow("no day of acquisition")          << ""           << ""           << fond::KrasnaDeti   << fond::KrasnaDeti   << "1 0 0 1";
        QTest::newRow("no category")                    << "2025-04-04" << ""           << ""             << ""             << "1 1 0 1";
        // A stored category the report does not know goes to the row without a category, like NULL
        // does.
        QTest::newRow("a category the report lacks")    << "2025-04-04" << "2025-05-05" << "komiks"       << ""             << "0 1 1 1";
        // clang-format on
    }
    void mediumAtTheEdgesOfTheYear()
    {
        QFETCH(QString, acquired);
        QFETCH(QString, discarded);
        QFETCH(QString, category);
        QFETCH(QString, row);
        QFETCH(QString, counts);
        LibraryFixture f;
        const int pupil = f.addCustomer("5.A", "Novák", "Jan");
        const int medium = f.addMedium("Ostrov");
        // An empty data value is stored as NULL rather than "", so "no day" and "no category" test
        // NULL columns.
        f.exec("UPDATE media SET Ziskano = ?, Kategorie = ? WHERE ID_Media = ?",
               {acquired.isEmpty() ? QVariant() : acquired, category.isEmpty() ? QVariant() : category, medium});
        // A loan of the year before it was acquired still counts as the year's loan (the day is what it is).
        f.addLoan(pupil, medium, QDate(2025, 6, 1), QDate(2025, 6, 15), "OK", QDate(2025, 6, 10), 0);
        // The discard is stored only when the row gives a day; its reason is fond::Ztrata.
        if (!discarded.isEmpty())
            f.exec("INSERT INTO ubytky (ID_Media, Vyrazeno, Duvod) VALUES (?, ?, ?)",
                   {medium, discarded, fond::Ztrata});

        const AnnualReport r = annualReport(2025);
        QCOMPARE(countsText(rowNamed(r, row)), counts);
        QCOMPARE(countsText(r.total), counts);
        // undatedMedia is 1 exactly in the row without an acquisition date.
        QCOMPARE(r.undatedMedia, acquired.isEmpty() ? 1 : 0);
    }

    // The readers of 2025 by their age on 31 December 2025: under 15, 15 and older, unknown; or no reader.
    void readersByAgeAtTheYearsEnd_data()
    {
        QTest::addColumn<QString>("born");
        QTest::addColumn<QDate>("lent");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("counted"); // readers, under 15, 15 and older, unknown; registered, under 15
        // clang-format off
        QTest::newRow("14 all the year")               << "2011-06-01" << QDate(2025, 3, 1)   << false << "1 1 0 0 1 1";
        // Born in 2010, he is 15 by the year-difference rule at the year's end, although he was 14
        // on the day of the loan.
        QTest::newRow("turns 15 in the year")          << "2010-06-15" << QDate(2025, 3, 1)   << false << "1 0 1 0 1 0";
        QTest::newRow("turns 15 on 31 December")       << "2010-12-31" << QDate(2025, 3, 1)   << false << "1 0 1 0 1 0";
        // Born 1 January 2011, he is still under 15 for 2025 and counts as under 15.
        QTest::newRow("turns 15 on 1 January after")   << "2011-01-01" << QDate(2025, 3, 1)   << false << "1 1 0 0 1 1";
        QTest::newRow("no birth date")                 << ""           << QDate(2025, 3, 1)   << false << "1 0 0 1 1 0";
        // A date strftime cannot read counts as an unknown age. The pupil is still registered, but
        // not among the under-15s.
        QTest::newRow("a birth date not a date")       << "31.2.2011"  << QDate(2025, 3, 1)   << false << "1 0 0 1 1 0";
        // The deleted pupil's loans remain, so he is a reader of unknown age but no longer
        // registered.
        QTest::newRow("no longer in the library")      << "2011-06-01" << QDate(2025, 3, 1)   << true  << "1 0 0 1 0 0";
        QTest::newRow("lent on 1 January")             << "2011-06-01" << QDate(2025, 1, 1)   << false << "1 1 0 0 1 1";
        QTest::newRow("lent on 31 December")           << "2011-06-01" << QDate(2025, 12, 31) << false << "1 1 0 0 1 1";
        // Not a reader in 2025, yet still registered at its end.
        QTest::newRow("lent only the year before")     << "2011-06-01" << QDate(2024, 12, 31) << false << "0 0 0 0 1 1";
        // Added in 2026, so not registered at the end of 2025. His loans are of 2026, so he is no
        // reader either.
        QTest::newRow("added after the year")          << "2011-06-01" << QDate(2026, 1, 5)   << false << "0 0 0 0 0 0";
        QTest::newRow("lent only the year after")      << "2011-06-01" << QDate(2026, 1, 1)   << false << "0 0 0 0 1 1";
        // clang-format on
    }
    void readersByAgeAtTheYearsEnd()
    {
        QFETCH(QString, born);
        QFETCH(QDate, lent);
        QFETCH(bool, removed);
        QFETCH(QString, counted);
        LibraryFixture f;
        const int pupil = f.addCustomer("8.A", "Novák", "Jan");
        f.exec("UPDATE zakaznici SET Datum_Naroz = ? WHERE ID_Osoby = ?", {born.isEmpty() ? QVariant() : born, pupil});
        // Added when he started school, or, one, after the year.
        const bool addedAfter = QString(QTest::currentDataTag()) == "added after the year";
        f.exec("UPDATE zakaznici SET Pridano = ? WHERE ID_Osoby = ?",
               {addedAfter ? "2026-01-05" : "2017-09-01", pupil});
        const int ostrov = f.addMedium("Ostrov"), hrad = f.addMedium("Hrad");
        // Two loans of the pupil in the day's year: he is one reader.
        f.addLoan(pupil, ostrov, lent, lent.addDays(14), "OK", lent, 0);
        f.addLoan(pupil, hrad, lent, lent.addDays(14), "OK", lent, 0);
        // Deleting the customer leaves his history rows, which still make him a reader.
        if (removed) f.exec("DELETE FROM zakaznici WHERE ID_Osoby = ?", {pupil});

        const AnnualReport r = annualReport(2025);
        QCOMPARE(QString("%1 %2 %3 %4 %5 %6")
                     .arg(r.readers)
                     .arg(r.under15)
                     .arg(r.over15)
                     .arg(r.ageUnknown)
                     .arg(r.registered)
                     .arg(r.registeredUnder15),
                 counted);
    }

    // The window opens on the last finished year and shows the form's rows, each with its number and name, the
    // loans with their renewals, the rows kept by hand said to be so; another year is counted when chosen; the
    // report is copied, saved as CSV and as PDF.
    void windowShowsCopiesAndSavesTheReport()
    {
        LibraryFixture f(QDate(2026, 2, 10));
        const int novak = f.addCustomer("8.A", "Novák", "Jan");
        const int svobodova = f.addCustomer("9.B", "Svobodová", "Eva");
        // Novák, born 2011, is under 15 in 2025 and 15 in 2026 by the year-difference rule.
        // Svobodová, added in January 2026, is registered only in 2026.
        f.exec("UPDATE zakaznici SET Datum_Naroz = '2011-03-03', Pridano = '2019-09-01' WHERE ID_Osoby = ?", {novak});
        f.exec("UPDATE zakaznici SET Datum_Naroz = '2005-01-01', Pridano = '2026-01-15' WHERE ID_Osoby = ?",
               {svobodova});
        // Ostrov costs 199.5. Krtek's 300 is a gift (fond::Dar), so only Ostrov's price, rounded
        // to 200, makes the 2025 purchases.
        const int ostrov = f.addMedium("Ostrov", "Autor", "Kniha", 199.5), vzorec = f.addMedium("Vzorec");
        const int krtek = f.addMedium("Krtek", "Miler", "DVD", 300);
        f.exec("UPDATE media SET Ziskano = '2025-09-01', Nabyti = ?, Kategorie = ? WHERE ID_Media = ?",
               {fond::Nakup, fond::KrasnaDeti, ostrov});
        f.exec("UPDATE media SET Ziskano = '2026-01-05', Kategorie = '=1+1' WHERE ID_Media = ?", {vzorec});
        f.exec("UPDATE media SET Ziskano = '2025-03-01', Nabyti = ?, Kategorie = ? WHERE ID_Media = ?",
               {fond::Dar, fond::Obrazove, krtek});
        const int renewed =
            f.addLoan(novak, ostrov, QDate(2025, 10, 1), QDate(2025, 10, 22), "OK", QDate(2025, 10, 20), 0);
        f.exec("INSERT INTO prodlouzeni (ID_Vypujcky, Datum) VALUES (?, '2025-10-08')", {renewed});
        f.addLoan(novak, krtek, QDate(2025, 5, 5), QDate(2025, 5, 19), "OK", QDate(2025, 5, 12), 0);
        f.addLoan(novak, vzorec, QDate(2026, 1, 20), QDate(2026, 2, 3), "Vypůjčeno");

        TFVykaz w(QDate(2026, 2, 10), nullptr);
        QCOMPARE(control<QSpinBox>(&w, "spRok")->value(), 2025);
        auto* form = control<QTableWidget>(&w, "tblVykaz");
        QCOMPARE(form->horizontalHeaderItem(0)->text(), QString("Č. ř."));
        // Section headings have no number and no value; their name is bold.
        QCOMPARE(rowOf(form, 0), QStringList({"", "Knihovní fond", ""}));
        QVERIFY(form->item(0, 1)->font().bold());
        QCOMPARE(rowOf(form, 1), QStringList({"0102", "Knihovní jednotky celkem k 31. 12.", "2"}));
        QCOMPARE(control<QLabel>(&w, "lblStav")->text(), QString());

        control<QPushButton>(&w, "btnKopirovat")->click();
        const QStringList copied = QApplication::clipboard()->text().split('\n');
        QCOMPARE(copied.value(0), QString("Č. ř.\tUkazatel\tHodnota"));
        QCOMPARE(copied.value(18), QString("0301\tVýpůjčky celkem\t3"));

        const QString csv = f.path() + "/vykaz.csv";
        // The answer and file name are queued before the click, which shows the dialog and then
        // one confirmation box.
        boxes().answer(true);
        fileDialog::setNextFileName(csv);
        control<QPushButton>(&w, "btnCsv")->click();
        QCOMPARE(boxes().take().value(0).text, QString("Výkaz je uložen v souboru \"%1\".").arg(csv));
        // The file starts with a UTF-8 byte-order mark, separates cells by ';' and ends lines with
        // CRLF. The loans rows of each category include renewals: Ostrov's loan and renewal make
        // the 2 of "krásná literatura dětem", and 0301 is 3.
        QCOMPARE(bytesOf(csv), "\xEF\xBB\xBF" + QString("Č. ř.;Ukazatel;Hodnota\r\n"
                                                        ";Knihovní fond;\r\n"
                                                        "0102;Knihovní jednotky celkem k 31. 12.;2\r\n"
                                                        "?;z toho naučná literatura;0\r\n"
                                                        "?;z toho krásná literatura;1\r\n"
                                                        "?;z toho zvukové dokumenty;0\r\n"
                                                        "?;z toho audiovizuální dokumenty;1\r\n"
                                                        ";bez kategorie (není řádek výkazu);0\r\n"
                                                        "?;Počet exemplářů docházejících periodik;vyplňte ručně\r\n"
                                                        "0116;Přírůstky knihovních jednotek;2\r\n"
                                                        "0117;Úbytky knihovních jednotek;0\r\n"
                                                        ";Uživatelé;\r\n"
                                                        "0201;Registrovaní uživatelé;1\r\n"
                                                        "0202;z toho uživatelé do 15 let;1\r\n"
                                                        "0203;Návštěvníci knihovny celkem;vyplňte ručně\r\n"
                                                        ";aktivní uživatelé, kteří si v roce půjčili (není řádek "
                                                        "výkazu);1\r\n"
                                                        ";z toho do 15 let (není řádek výkazu);1\r\n"
                                                        ";Výpůjčky;\r\n"
                                                        "0301;Výpůjčky celkem;3\r\n"
                                                        "?;z toho naučná literatura dospělým;0\r\n"
                                                        "?;z toho krásná literatura dospělým;0\r\n"
                                                        "?;z toho naučná literatura dětem;0\r\n"
                                                        "?;z toho krásná literatura dětem;2\r\n"
                                                        "?;z toho zvukové dokumenty;0\r\n"
                                                        "?;z toho audiovizuální dokumenty;1\r\n"
                                                        ";bez kategorie (není řádek výkazu);0\r\n"
                                                        "?;z toho výpůjčky periodik;vyplňte ručně\r\n"
                                                        "?;z toho prolongace;1\r\n"
                                                        "0316;Prezenční výpůjčky;vyplňte ručně\r\n"
                                                        "?;Meziknihovní výpůjční služba;vyplňte ručně\r\n"
                                                        ";Akce;\r\n"
                                                        "?;Kulturní akce;vyplňte ručně\r\n"
                                                        "?;Vzdělávací akce;vyplňte ručně\r\n"
                                                        ";Výdaje;\r\n"
                                                        "?;Výdaje na nákup knihovního fondu (Kč);200\r\n")
                                                    .toUtf8());

        // This year, not finished yet: the medium of the formula without a category the report knows (its text
        // never reaches the file); Eva Svobodová, added in it, registered; Jan Novák 15 at its end.
        control<QSpinBox>(&w, "spRok")->setValue(2026);
        // Table row indexes are one less than the copy's line numbers, since the copy adds the
        // header.
        QCOMPARE(rowOf(form, 6), QStringList({"", "bez kategorie (není řádek výkazu)", "1"}));
        QCOMPARE(rowOf(form, 11), QStringList({"0201", "Registrovaní uživatelé", "2"}));
        QCOMPARE(rowOf(form, 12), QStringList({"0202", "z toho uživatelé do 15 let", "0"}));
        QCOMPARE(rowOf(form, 26), QStringList({"?", "z toho prolongace", "0"}));
        QCOMPARE(control<QLabel>(&w, "lblStav")->text(),
                 QString("Rok ještě neskončil: výkaz počítá do dnešního dne (10.02.2026)."));
        boxes().answer(true);
        fileDialog::setNextFileName(csv);
        control<QPushButton>(&w, "btnCsv")->click();
        // Takes the confirmation box so the queue is empty before the PDF is saved.
        boxes().take();
        // Even when the medium counts in 2026, its formula-like category text is not written to
        // the CSV.
        QVERIFY(!bytesOf(csv).contains("=1+1"));

        const QString pdf = f.path() + "/vykaz.pdf";
        boxes().answer(true);
        fileDialog::setNextFileName(pdf);
        control<QPushButton>(&w, "btnPdf")->click();
        // Exactly one box, the confirmation, is shown for the PDF. The file must begin with the
        // "%PDF" signature.
        QCOMPARE(boxes().take().size(), 1);
        QVERIFY(bytesOf(pdf).startsWith("%PDF"));
    }
};

QTEST_MAIN(TestAnnualReport)
#include "test_annual_report.moc"
