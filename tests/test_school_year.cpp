// The new school year: which class becomes which, the leavers with what they owe, and the change applied
// all at once after a backup.
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/lending/reservations.h"
#include "data/library/backups.h"
#include "data/school/school_year.h"
#include "support/fixture.h"

#include <QtTest>

namespace {

// Reads the class straight from the table, so each check sees what applySchoolYear wrote rather
// than what its result reports; a null class comes back as an empty string.
QString classOf(int idOsoby)
{
    return LibraryFixture::scalar("SELECT Trida FROM zakaznici WHERE ID_Osoby = ?", {idOsoby}).toString();
}

// True only when exactly one row has that key, which tells a removed pupil from one who stayed.
bool exists(int idOsoby)
{
    return LibraryFixture::scalar("SELECT count(*) FROM zakaznici WHERE ID_Osoby = ?", {idOsoby}).toInt() == 1;
}

// A school with pupils in every situation the year meets.
struct School {
    LibraryFixture f;
    // Each field holds the key that addCustomer returned for one pupil, so the tests can follow
    // that pupil through a plan or an applied year.
    int eighth, eighthToo, freeLeaver, borrower, debtor, preschool, odd;
    // Two eighth-graders move up, three ninth-graders leave (one owing nothing with only a
    // returned loan, one with an open loan, one with the 35 the plan reports as dluhy), and two
    // pupils outside the numbered grades are left alone.
    School()
    {
        eighth = f.addCustomer("8.A", "Adámek", "Petr");
        eighthToo = f.addCustomer("8.A", "Bílá", "Eva");
        freeLeaver = f.addCustomer("9.A", "Cibulka", "Jan", 0);
        borrower = f.addCustomer("9.A", "Dušek", "Karel");
        debtor = f.addCustomer("9.B", "Erbenová", "Lucie", 35);
        preschool = f.addCustomer("Přípravka", "Fiala", "Ota");
        odd = f.addCustomer("10.A", "Gregor", "Tomáš");
        const int book = f.addMedium("Ostrov pokladů");
        // An open loan, status lent and no return date, is what makes this leaver not removable.
        f.addLoan(borrower, book, QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
        // A returned loan: the history that stays after the pupil is removed.
        f.addLoan(freeLeaver, f.addMedium("Babička"), QDate(2026, 10, 1), QDate(2026, 10, 15), "OK",
                  QDate(2026, 10, 10), 0);
    }
};

} // namespace

// Each private slot is one test, and each slot ending in _data supplies its rows through QFETCH.
class TestSchoolYear : public QObject {
    Q_OBJECT
  private slots:
    void classPromotion_data()
    {
        QTest::addColumn<QString>("trida");
        QTest::addColumn<int>("lastGrade");
        QTest::addColumn<QString>("becomes"); // the new class, "odchází" or "beze změny"
        // clang-format off
        QTest::newRow("5.A moves up") << "5.A" << 9 << "6.A";
        QTest::newRow("9.B leaves") << "9.B" << 9 << "odchází";
        QTest::newRow("1.C moves up") << "1.C" << 9 << "2.C";
        QTest::newRow("Přípravka is no grade") << "Přípravka" << 9 << "beze změny";
        // A grade above the last one is neither moved up nor sent off: 10 > 9 leaves "10.A" as it
        // is.
        QTest::newRow("10.A is above the last grade") << "10.A" << 9 << "beze změny";
        // Leaving follows the grade equal to lastGrade, not a fixed 9, so 8.A leaves when 8 is
        // given.
        QTest::newRow("8.A leaves when 8 is the last") << "8.A" << 8 << "odchází";
        QTest::newRow("9.A moves up when 13 is the last") << "9.A" << 13 << "10.A";
        QTest::newRow("a small letter stays small") << "5.a" << 9 << "6.a";
        QTest::newRow("a Czech letter") << "4.Č" << 9 << "5.Č";
        QTest::newRow("spaces around do not count") << " 5.A " << 9 << "6.A";
        // The school's own spelling: a dot or not, a space or not, a Roman numeral.
        QTest::newRow("no dot") << "5A" << 9 << "6A";
        QTest::newRow("dot and space") << "5. A" << 9 << "6. A";
        QTest::newRow("space only") << "5 A" << 9 << "6 A";
        QTest::newRow("Roman") << "V.A" << 9 << "VI.A";
        QTest::newRow("Roman, dot and space") << "V. A" << 9 << "VI. A";
        // Without a dot the Roman grade runs straight into the letter: IV + 1 = V gives "VB".
        QTest::newRow("Roman, no dot") << "IVB" << 9 << "VB";
        QTest::newRow("Roman VIII") << "VIII.C" << 9 << "IX.C";
        QTest::newRow("Roman IX leaves") << "IX. A" << 9 << "odchází";
        QTest::newRow("Roman above the last grade") << "X.A" << 9 << "beze změny";
        // A numeral written against the Roman rules is not read as a grade, so the class stays.
        QTest::newRow("Roman written wrong") << "IIII.A" << 9 << "beze změny";
        QTest::newRow("Roman without a letter") << "VI" << 9 << "beze změny";
        QTest::newRow("two-digit grade, space") << "10 B" << 13 << "11 B";
        // Only one letter is accepted after the grade; "5.AB" is left unchanged.
        QTest::newRow("two letters") << "5.AB" << 9 << "beze změny";
        QTest::newRow("grade 0") << "0.A" << 9 << "beze změny";
        QTest::newRow("empty class") << "" << 9 << "beze změny";
        // clang-format on
    }
    // Folds the promotion into one string so the table can compare a single column; next is read
    // only for MovesUp.
    void classPromotion()
    {
        QFETCH(QString, trida);
        QFETCH(int, lastGrade);
        QFETCH(QString, becomes);
        const ClassPromotion p = promoteClass(trida, lastGrade);
        const QString got = p.kind == ClassPromotion::Kind::MovesUp  ? p.next
                            : p.kind == ClassPromotion::Kind::Leaves ? QString("odchází")
                                                                     : QString("beze změny");
        QCOMPARE(got, becomes);
    }

    void planListsClassesInSchoolOrderAndLeaversWithWhatTheyOwe()
    {
        School school;
        // Planning only reads the tables; the other tests check that applying the year writes
        // them.
        const SchoolYearPlan plan = planSchoolYear(9);
        QStringList classes;
        for (const ClassRow& c : plan.classes)
            classes << QStringLiteral("%1:%2").arg(c.trida).arg(c.pupils);
        // Numbered grades come in numeric order ("9.B" before "10.A", which text order would
        // reverse), then classes without a grade; each entry is class:number of pupils.
        QCOMPARE(classes, QStringList({"8.A:2", "9.A:2", "9.B:1", "10.A:1", "Přípravka:1"}));
        // Those who owe something come first.
        QCOMPARE(plan.leavers.size(), size_t(3));
        QCOMPARE(plan.leavers[0].prijmeni, QString("Dušek"));
        QCOMPARE(plan.leavers[0].openLoans, QStringList{"Ostrov pokladů"});
        QVERIFY(!plan.leavers[0].removable());
        QCOMPARE(plan.leavers[1].prijmeni, QString("Erbenová"));
        QCOMPARE(plan.leavers[1].dluhy, 35);
        QVERIFY(!plan.leavers[1].removable());
        QCOMPARE(plan.leavers[2].prijmeni, QString("Cibulka"));
        QVERIFY(plan.leavers[2].removable());
    }

    void applyingTheYear_data()
    {
        QTest::addColumn<bool>("removeFree");
        // clang-format off
        QTest::newRow("free leavers removed") << true;
        QTest::newRow("every leaver stays") << false;
        // clang-format on
    }
    void applyingTheYear()
    {
        QFETCH(bool, removeFree);
        School s;
        // The flag decides only whether leavers who owe nothing are deleted; leavers who owe stay
        // either way.
        const SchoolYearResult result = applySchoolYear(9, removeFree);

        QCOMPARE(classOf(s.eighth), QString("9.A"));
        QCOMPARE(classOf(s.eighthToo), QString("9.A"));
        // Those who owe stay, apart from the new ninth grade.
        QCOMPARE(classOf(s.borrower), QString("Absolventi 2026"));
        QCOMPARE(classOf(s.debtor), QString("Absolventi 2026"));
        // The free leaver exists exactly when removal was not asked for.
        QCOMPARE(exists(s.freeLeaver), !removeFree);
        if (!removeFree) QCOMPARE(classOf(s.freeLeaver), QString("Absolventi 2026"));
        // His loans are kept, as a removal in the records keeps them.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM historie WHERE ID_Osoby = ?", {s.freeLeaver}).toInt(), 1);
        QCOMPARE(classOf(s.preschool), QString("Přípravka"));
        QCOMPARE(classOf(s.odd), QString("10.A"));
        QCOMPARE(debtOf(s.debtor), 35);

        // Worked from School: 2 moved up (both of 8.A), removed 1 or 0, staying 2 (borrower,
        // debtor) or 3 with the free leaver, and 2 left alone (Přípravka, 10.A).
        QCOMPARE(result.movedUp, 2);
        QCOMPARE(result.removed, removeFree ? 1 : 0);
        QCOMPARE(result.staying, removeFree ? 2 : 3);
        QCOMPARE(result.leftAlone, 2);
        // The state before is in a backup.
        const std::vector<BackupFile> backups = listBackups(backupFolder());
        QCOMPARE(backups.size(), size_t(1));
        QCOMPARE(backups[0].kind, BackupKind::BeforeSchoolYear);
        QCOMPARE(backupCounts(backups[0].path).pupils, 7);
    }

    void aFailureChangesNothing()
    {
        School s;
        // The engine refuses the last change of the pass (the lowest grade moving up).
        LibraryFixture::exec("CREATE TRIGGER no_ninth BEFORE UPDATE OF Trida ON zakaznici WHEN NEW.Trida = '9.A'"
                             " BEGIN SELECT RAISE(ABORT, 'třída odmítnuta'); END");
        // The refused update throws DbError out of applySchoolYear.
        QVERIFY_THROWS_EXCEPTION(DbError, applySchoolYear(9, true));
        // The eighth-grader is still in 8.A, the borrower has no leavers' class and the free
        // leaver was not deleted, so no part of the pass was kept.
        QCOMPARE(classOf(s.eighth), QString("8.A"));
        QCOMPARE(classOf(s.borrower), QString("9.A"));
        QVERIFY(exists(s.freeLeaver));
    }

    // A free leaver removed takes his reservations with him (the trigger), the summary names them, and the copy that
    // was held for him is held for the next pupil waiting; a leaver who stays keeps his.
    void reservationsGoWithTheRemovedPupils_data()
    {
        QTest::addColumn<bool>("removeFree");
        // clang-format off
        QTest::newRow("free leavers removed") << true;
        QTest::newRow("every leaver stays") << false;
        // clang-format on
    }
    void reservationsGoWithTheRemovedPupils()
    {
        QFETCH(bool, removeFree);
        School s;
        // Lending the only copy of "Hobit" means the free leaver's reservation of it below can
        // only wait in the queue, with no copy held.
        const int hobit = s.f.addMedium("Hobit", "Autor", "Kniha", 100, "Vypůjčeno");
        s.f.addLoan(s.eighth, hobit, QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
        const int princ = s.f.addMedium("Malý princ");
        // "Malý princ" is held for the leaver until 18.12., Bílá waits after him; "Hobit" he waits for.
        LibraryFixture::exec("INSERT INTO rezervace (ID_Osoby, Nazev, Autor, Datum, ID_Media, Drzet_Do)"
                             " VALUES (?, 'Malý princ', 'Autor', '2026-12-01', ?, '2026-12-18')",
                             {s.freeLeaver, princ});
        LibraryFixture::exec("INSERT INTO rezervace (ID_Osoby, Nazev, Autor, Datum) VALUES (?, 'Malý princ', 'Autor',"
                             " '2026-12-02')",
                             {s.eighthToo});
        // An empty or absent result is expected from reserving a title whose copy is out.
        QCOMPARE(reserveTitle(s.freeLeaver, hobit).value_or(QString()), QString());

        const SchoolYearResult result = applySchoolYear(9, removeFree);
        // Each reservation becomes ID:title:held-until, with "-" when no copy is held, in the
        // order the reservations were made.
        const QString queue =
            LibraryFixture::scalar("SELECT group_concat(ID_Osoby || ':' || Nazev || ':' || ifnull(Drzet_Do, '-'), ',')"
                                   " FROM (SELECT * FROM rezervace ORDER BY ID_Rezervace)")
                .toString();
        if (removeFree) {
            QCOMPARE(result.reservationsEnded, QStringList({"Malý princ", "Hobit"}));
            QCOMPARE(reservationsEndedText(result.reservationsEnded),
                     QString("Zrušené rezervace vyřazených žáků: 2 („Malý princ“, „Hobit“)"));
            // Both reservations of the removed pupil are gone, and the copy he held now waits for
            // Bílá, held from today for seven days.
            QCOMPARE(queue, QString("%1:Malý princ:%2").arg(s.eighthToo).arg(isoDate(today().addDays(7))));
        } else {
            QCOMPARE(result.reservationsEnded, QStringList());
            QCOMPARE(reservationsEndedText(result.reservationsEnded), QString());
            // With nobody removed the queue is exactly as it was set up, the free leaver still
            // holding his copy and waiting for "Hobit".
            QCOMPARE(queue,
                     QString("%1:Malý princ:2026-12-18,%2:Malý princ:-,%1:Hobit:-").arg(s.freeLeaver).arg(s.eighthToo));
        }
    }

    void reservationsEndedLine_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("none") << QStringList() << "";
        QTest::newRow("one") << QStringList{"Hobit"} << "Zrušené rezervace vyřazených žáků: 1 („Hobit“)";
        // Titles are counted and named as given, a repeated one included.
        QTest::newRow("five, all named") << QStringList{"A", "B", "C", "D", "A"} << "Zrušené rezervace vyřazených žáků: 5 („A“, „B“, „C“, „D“, „A“)";
        // Past five titles the line gives only the count.
        QTest::newRow("six, only counted") << QStringList{"A", "B", "C", "D", "E", "F"} << "Zrušené rezervace vyřazených žáků: 6";
        // clang-format on
    }
    void reservationsEndedLine()
    {
        QFETCH(QStringList, titles);
        QFETCH(QString, text);
        QCOMPARE(reservationsEndedText(titles), text);
    }

    // Classes as schools write them move up in their own spelling, in the database.
    void schoolSpellingsMoveUp()
    {
        LibraryFixture f;
        const int spaced = f.addCustomer("5. A", "Adámek", "Petr");
        const int bare = f.addCustomer("5A", "Bílá", "Eva");
        const int roman = f.addCustomer("V.A", "Cibulka", "Jan");
        const int leaver = f.addCustomer("IX. B", "Dušek", "Karel");
        // The leaver in "IX. B" owes nothing and has no loans, so with removal asked for he is
        // deleted.
        const SchoolYearResult result = applySchoolYear(9, true);
        QCOMPARE(classOf(spaced), QString("6. A"));
        QCOMPARE(classOf(bare), QString("6A"));
        QCOMPARE(classOf(roman), QString("VI.A"));
        QVERIFY(!exists(leaver));
        // All three spellings count as moved up, and none is left alone.
        QCOMPARE(result.movedUp, 3);
        QCOMPARE(result.leftAlone, 0);
    }

    // Were 1.A moved into 2.A before 2.A moved on, its pupil would be carried again; each pupil
    // must end exactly one grade higher.
    void eachClassMovesUpOnce()
    {
        // A class moving into the name of another never carries that one's pupils along.
        LibraryFixture f;
        const int first = f.addCustomer("1.A", "Adámek", "Petr");
        const int second = f.addCustomer("2.A", "Bílá", "Eva");
        const int third = f.addCustomer("3.A", "Cibulka", "Jan");
        applySchoolYear(9, true);
        // Adámek ends in 2.A, not 3.A or 4.A, whatever order the classes are handled in.
        QCOMPARE(classOf(first), QString("2.A"));
        QCOMPARE(classOf(second), QString("3.A"));
        QCOMPARE(classOf(third), QString("4.A"));
    }
};

// Creates the application object and runs every private slot of TestSchoolYear, each test once per
// row of its _data slot.
QTEST_MAIN(TestSchoolYear)
#include "test_school_year.moc"
