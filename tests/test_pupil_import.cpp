// Pupils imported from a class list: encodings and separators found, columns matched by name, each row
// decided against the recorded pupils, and the whole file written at once without touching debts or loans.
#include "data/base/errors.h"
#include "data/library/backups.h"
#include "data/library/settings_files.h"
#include "data/school/pupil_import.h"
#include "support/fixture.h"

#include <QtTest>

namespace {

// Gives the Windows-1250 rows the bytes of a file saved in that encoding, written here as readable
// UTF-8 literals; the parser is expected to report "Windows-1250" for them.
QByteArray cp1250(const char* utf8)
{
    return toWindows1250(QString::fromUtf8(utf8));
}

// "line surname|first name|class: outcome" for each row.
QStringList outcome(const ClassList& list)
{
    QStringList rows;
    for (const ImportRow& r : list.rows)
        rows << QStringLiteral("%1 %2|%3|%4: %5")
                    .arg(QString::number(r.line), r.prijmeni, r.jmeno, r.trida, importActionText(r));
    return rows;
}

} // namespace

// Each case runs parseClassList, then planImport against the fixture's recorded pupils, and in the
// writing cases applyImport. A row's action is only known after the plan.
class TestPupilImport : public QObject {
    Q_OBJECT
  private slots:
    // One row per file: its bytes, the encoding and separator the parser should report, and the
    // planned outcome of each row. For a refused file the row gives the start of the refusal
    // instead, and the other columns stay empty because the parse throws before any of them is
    // known.
    void classListFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("error"); // how the refusal of the file begins
        // Recorded: Novák Jan, 1.A, born 2.3.2014, living in Brno, no e-mail.
        // clang-format off
        QTest::newRow("UTF-8, semicolons") << QByteArray("Příjmení;Jméno;Třída;Datum narození;Bydliště;E-mail\nNováková;Eliška;5.A;15.3.2014;Brno;eliska@skola.cz\n") << "UTF-8" << ";" << QStringList{"2 Nováková|Eliška|5.A: nový žák"} << "";
        // The byte order mark must not become part of the first column's name, and the CR of each
        // CR LF must not stay in the last field. An ISO date is taken as a birth date.
        QTest::newRow("UTF-8 with BOM, commas, CR LF") << QByteArray("\xEF\xBB\xBFPříjmení,Jméno,Třída,Datum narození\r\nDvořák,Adam,3.B,2016-01-02\r\n") << "UTF-8" << "," << QStringList{"2 Dvořák|Adam|3.B: nový žák"} << "";
        // "1. 9. 2017", with spaces after the dots, is a date as well.
        QTest::newRow("Windows-1250, semicolons") << cp1250("Příjmení;Jméno;Třída;Datum narození\r\nŠťastný;Jiří;2.C;1. 9. 2017\r\n") << "Windows-1250" << ";" << QStringList{"2 Šťastný|Jiří|2.C: nový žák"} << "";
        QTest::newRow("Windows-1250, commas") << cp1250("Příjmení,Jméno,Datum narození,Třída\r\nŽáček,Čeněk,01.09.2017,2.C\r\n") << "Windows-1250" << "," << QStringList{"2 Žáček|Čeněk|2.C: nový žák"} << "";
        // A quoted field keeps the separators inside it, and a doubled quote reads as one quote.
        // With no class column the class stays empty.
        QTest::newRow("quoted separators and quotes") << QByteArray("Příjmení;Jméno;Bydliště;Datum narození\n\"Nová; Stará\";\"Anna \"\"Ani\"\"\";\"Brno; Husova 5\";3.4.2015\nMalý;Jan;Praha;4.4.2015\n") << "UTF-8" << ";" << QStringList{"2 Nová; Stará|Anna \"Ani\"|: nový žák", "3 Malý|Jan|: nový žák"} << "";
        // A quote opened and never closed does not run on into the next line. Row 2 keeps its
        // whole text as the surname and row 4 keeps the rest of its line as the first name; both
        // are skipped, while rows 3 and 5 are read as usual.
        QTest::newRow("a quote left open spoils its row only") << QByteArray("Příjmení;Jméno;Třída;Datum narození\r\n\"Nováková;Eva;5.A;1.1.2015\r\nMalý;Jan;5.A;4.4.2015\r\nVelký;\"Petr;5.A;5.5.2015\r\nBílá;Ema;5.A;6.6.2015\r\n") << "UTF-8" << ";" << QStringList{"2 Nováková;Eva;5.A;1.1.2015||: přeskočen: uvozovky otevřené v řádku nejsou uzavřeny", "3 Malý|Jan|5.A: nový žák", "4 Velký|Petr;5.A;5.5.2015|: přeskočen: uvozovky otevřené v řádku nejsou uzavřeny", "5 Bílá|Ema|5.A: nový žák"} << "";
        // Column names match whatever their case, accents or order, and an unknown column is
        // ignored. The row finds the recorded Novák by name and birth date; only the e-mail
        // differs from the record, so only it is named.
        QTest::newRow("header case, diacritics and order") << QByteArray("DATUM NAROZENÍ;jmeno;E-MAIL;prijmeni;Poznámka\n2.3.2014;Jan;jan@skola.cz;Novák;nic\n") << "UTF-8" << ";" << QStringList{"2 Novák|Jan|: aktualizace: e-mail → jan@skola.cz"} << "";
        // The name matches in any case. The empty residence in the row is not taken as a change
        // from the recorded one, so only the class is named.
        QTest::newRow("recorded pupil moves class") << QByteArray("Příjmení;Jméno;Třída;Datum narození;Bydliště\nnovák;JAN;2.A;2.3.2014;\n") << "UTF-8" << ";" << QStringList{"2 novák|JAN|2.A: aktualizace: třída 1.A → 2.A"} << "";
        // The ISO date equals the recorded one and every other field matches, so there is nothing
        // to write.
        QTest::newRow("recorded pupil unchanged") << QByteArray("Příjmení;Jméno;Třída;Datum narození;Bydliště\nNovák;Jan;1.A;2014-03-02;Brno\n") << "UTF-8" << ";" << QStringList{"2 Novák|Jan|1.A: přeskočen: údaje se shodují s evidencí"} << "";
        // Each row is refused for its own reason: a day that does not exist, a two-digit year, no
        // date and no class column to know the pupil by, no surname, a date in the future, and a
        // year before 1900.
        QTest::newRow("bad dates, no surname") << QByteArray("Příjmení;Jméno;Datum narození\nNovák;Petr;31.2.2014\nNovák;Pavel;15.3.14\nNovák;Jiří;\n;Eva;1.1.2015\nNovák;Ivo;1.1.2030\nNovák;Eda;1.1.1890\n") << "UTF-8" << ";" << QStringList{"2 Novák|Petr|: přeskočen: datum narození \"31.2.2014\" nelze převést: čeká se den, měsíc a celý rok, např. 15.3.2014 nebo 2014-03-15", "3 Novák|Pavel|: přeskočen: datum narození \"15.3.14\" má rok jen dvěma číslicemi: napište rok celý, např. 15.3.2014", "4 Novák|Jiří|: přeskočen: chybí datum narození i třída, podle kterých se žák pozná", "5 |Eva|: přeskočen: chybí příjmení", "6 Novák|Ivo|: přeskočen: datum narození \"1.1.2030\" je až v budoucnosti", "7 Novák|Eda|: přeskočen: datum narození \"1.1.1890\" je před rokem 1900"} << "";
        // The second row differs only in letter case and in the leading zeros of its date, so it
        // repeats row 2 and is not a second new pupil.
        QTest::newRow("duplicate rows") << QByteArray("Příjmení;Jméno;Datum narození\nNová;Eva;1.1.2015\nNOVÁ;eva;01.01.2015\n") << "UTF-8" << ";" << QStringList{"2 Nová|Eva|: nový žák", "3 NOVÁ|eva|: přeskočen: opakuje řádek 2"} << "";
        QTest::newRow("blank lines and empty fields") << QByteArray("Příjmení;Jméno;Datum narození\n\n;;\nNová;Eva;1.1.2015\n") << "UTF-8" << ";" << QStringList{"4 Nová|Eva|: nový žák"} << "";
        // A refused file reports no encoding, separator or rows. The message names what is
        // missing, here the first name.
        QTest::newRow("missing columns") << QByteArray("Příjmení;Třída\nNovák;1.A\n") << "" << "" << QStringList{} << "Ve třídním seznamu chybí sloupce: Jméno. První řádek souboru nese názvy sloupců. Nutné jsou Příjmení a Jméno";
        // Surname and first name alone are not enough: a class or a birth date must be there to
        // tell pupils apart.
        QTest::newRow("neither class nor birth date") << QByteArray("Příjmení;Jméno;E-mail\nNovák;Jan;\n") << "" << "" << QStringList{} << "Ve třídním seznamu chybí sloupce: Třída nebo Datum narození (podle jednoho z nich se žák pozná).";
        // Without a header, the first pupil is read as the column names. None of them match, so
        // every needed column is reported missing.
        QTest::newRow("no header") << QByteArray("Novák;Jan;1.A;2.3.2014\n") << "" << "" << QStringList{} << "Ve třídním seznamu chybí sloupce: Příjmení, Jméno, Třída nebo Datum narození";
        QTest::newRow("empty file") << QByteArray() << "" << "" << QStringList{} << "Ve třídním seznamu chybí sloupce: Příjmení, Jméno, Třída nebo Datum narození";
        // Lists as schools write them: no birth date column, other names of the columns, a class in another spelling.
        QTest::newRow("no birth dates: known by class") << QByteArray("Příjmení;Jméno;Třída;Bydliště\nNovák;Jan;1. A;Praha\nNovák;Jan;2.A;\nNová;Eva;1A;\n;Ota;1.A;\nMalý;Ivo;;\nnovák;JAN;1A;\n") << "UTF-8" << ";" << QStringList{"2 Novák|Jan|1. A: aktualizace (podle jména a třídy): bydliště Brno → Praha", "3 Novák|Jan|2.A: nový žák (bez data narození)", "4 Nová|Eva|1A: nový žák (bez data narození)", "5 |Ota|1.A: přeskočen: chybí příjmení", "6 Malý|Ivo|: přeskočen: chybí datum narození i třída, podle kterých se žák pozná", "7 novák|JAN|1A: přeskočen: opakuje řádek 2"} << "";
        // An empty date in a list that has the date column falls back to name and class, and "I.A"
        // is taken as the recorded 1.A.
        QTest::newRow("a row without its date") << QByteArray("Příjmení;Jméno;Třída;Datum narození\nNovák;Jan;I.A;\n") << "UTF-8" << ";" << QStringList{"2 Novák|Jan|I.A: přeskočen: údaje se shodují s evidencí (podle jména a třídy)"} << "";
        // Other common column names are matched too, for the first name, birth date, residence and
        // e-mail.
        QTest::newRow("other names of the columns") << QByteArray("Příjmení;Křestní jméno;Datum nar.;Třída;Adresa;Email\nNovák;Jan;2.3.2014;1.A;Brno;jan@skola.cz\n") << "UTF-8" << ";" << QStringList{"2 Novák|Jan|1.A: aktualizace: e-mail → jan@skola.cz"} << "";
        // Not a CSV at all: said what it is and how to save one.
        QTest::newRow("a spreadsheet's own file") << QByteArray("PK\x03\x04\x14\x00\x06\x00[Content_Types].xml", 27) << "" << "" << QStringList{} << "Soubor není třídní seznam ve formátu CSV v kódování UTF-8 nebo Windows-1250: je to sešit tabulkového procesoru (.xlsx nebo .ods). Otevřete jej v tabulkovém procesoru a uložte jako CSV";
        // The message names the kind of file found, so the user learns what to do with it and not
        // only that it was refused.
        QTest::newRow("old Excel") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") << "" << "" << QStringList{} << "Soubor není třídní seznam ve formátu CSV v kódování UTF-8 nebo Windows-1250: je to sešit Excelu ve starém formátu (.xls).";
        // The length is given because the bytes hold zero bytes, and a QByteArray built from a
        // bare char pointer stops at the first of them.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFEP\x00\x59\x01\xED\x00j\x00m\x00", 12) << "" << "" << QStringList{} << "Soubor není třídní seznam ve formátu CSV v kódování UTF-8 nebo Windows-1250: je to text v kódování UTF-16 (Unicode).";
        // Text with zero bytes between its letters is recognised even without the byte order mark
        // in front.
        QTest::newRow("UTF-16 without its mark") << QByteArray("P\x00\x59\x01\xED\x00j\x00m\x00", 10) << "" << "" << QStringList{} << "Soubor není třídní seznam ve formátu CSV v kódování UTF-8 nebo Windows-1250: je to text v kódování UTF-16 (Unicode).";
        // clang-format on
    }
    void classListFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, separator);
        QFETCH(QStringList, rows);
        QFETCH(QString, error);
        LibraryFixture f;
        // The birth date and residence are written into the table after the customer is added, so
        // rows can match him by date and compare the residence.
        const int novak = f.addCustomer("1.A", "Novák", "Jan");
        LibraryFixture::exec("UPDATE zakaznici SET Datum_Naroz = '2014-03-02', Bydliste = 'Brno' WHERE ID_Osoby = ?",
                             {novak});
        ClassList list;
        try {
            // The parse either throws AppError for a refused file or returns the list. Rows here
            // are planned but never written.
            list = parseClassList(bytes);
        } catch (const AppError& e) {
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            // Only the start of the message is compared, because the message goes on with further
            // advice.
            QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
            return;
        }
        // A file that was read when a refusal was expected fails here.
        QVERIFY2(error.isEmpty(), "the file was read");
        // The outcome texts come from the plan, so planning must come before the comparison; the
        // encoding and separator were already set by the parse.
        planImport(list);
        QCOMPARE(list.encoding, encoding);
        QCOMPARE(QString(list.separator), separator);
        QCOMPARE(outcome(list), rows);
    }

    // One update, one new pupil and one skipped row are written together. The customer's debt, his
    // open loan and the medium must come out as they went in, and a backup must be taken first.
    void importWritesTheRowsAndNeverDebtsOrLoans()
    {
        LibraryFixture f;
        // A debt of 40 that the import must leave alone.
        const int novak = f.addCustomer("1.A", "Novák", "Jan", 40);
        const int book = f.addMedium("Ostrov");
        f.addLoan(novak, book, QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
        // Row 2 moves Novák to 2.A, row 3 is a new pupil, and row 4 has no surname and is skipped.
        ClassList list = parseClassList("Příjmení;Jméno;Třída;Datum narození;E-mail\n"
                                        "Novák;Jan;2.A;2.3.2014;\n"
                                        "Nová;Eva;1.B;1.1.2015;eva@skola.cz\n"
                                        ";Bez;1.B;1.1.2015;\n");
        planImport(list);

        const ImportResult result = applyImport(list);

        QCOMPARE(result.added, 1);
        QCOMPARE(result.updated, 1);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(LibraryFixture::scalar("SELECT Trida FROM zakaznici WHERE ID_Osoby = ?", {novak}).toString(),
                 QString("2.A"));
        QCOMPARE(debtOf(novak), 40);
        // The list has no residence column, so the stored residence stays.
        QCOMPARE(LibraryFixture::scalar("SELECT Bydliste FROM zakaznici WHERE ID_Osoby = ?", {novak}).toString(),
                 QString("Brno"));
        QCOMPARE(LibraryFixture::scalar("SELECT Stav FROM historie WHERE ID_Osoby = ?", {novak}).toString(),
                 QString("Vypůjčeno"));
        QCOMPARE(LibraryFixture::scalar("SELECT Stav FROM media WHERE ID_Media = ?", {book}).toString(),
                 QString("Nepůjčeno"));
        // The new pupil starts with no debt, the date stored in ISO form, and the e-mail and class
        // as in the file.
        QCOMPARE(LibraryFixture::scalar("SELECT Dluhy || '/' || Datum_Naroz || '/' || Email || '/' || Trida FROM "
                                        "zakaznici WHERE Prijmeni = 'Nová'")
                     .toString(),
                 QString("0/2015-01-01/eva@skola.cz/1.B"));
        QVERIFY(LibraryFixture::scalar("SELECT Dluhy_zapl FROM zakaznici WHERE Prijmeni = 'Nová'").isNull());
        // The skipped row added nobody.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt(), 2);
        // Exactly one backup, of the before-import kind, holding one pupil: it was taken while
        // only Novák was recorded.
        const std::vector<BackupFile> backups = listBackups(backupFolder());
        QCOMPARE(backups.size(), size_t(1));
        QCOMPARE(backups[0].kind, BackupKind::BeforeImport);
        QCOMPARE(backupCounts(backups[0].path).pupils, 1);
    }

    // A list without birth dates: a recorded pupil found by his name and class, a new one recorded without a
    // date; a later list with the dates gives it to him, and makes no second pupil.
    void listWithoutBirthDatesAndLaterWithThem()
    {
        LibraryFixture f;
        const int novak = f.addCustomer("5.A", "Novák", "Jan");
        LibraryFixture::exec("UPDATE zakaznici SET Datum_Naroz = '2014-03-02' WHERE ID_Osoby = ?", {novak});
        ClassList list = parseClassList("Příjmení;Jméno;Třída;E-mail\n"
                                        "Novák;Jan;5. A;jan@skola.cz\n"
                                        "Nová;Eva;5. A;\n");
        // A list without a date column reports so, and the plan then matches pupils by name and
        // class.
        QVERIFY(!list.hasBirthDates);
        planImport(list);
        // Novák matches by name and by "5. A" against "5.A", so only Nová is added.
        QCOMPARE(applyImport(list).added, 1);
        const auto pupil = [](const QString& prijmeni) {
            return LibraryFixture::scalar("SELECT Trida || '/' || ifnull(Datum_Naroz, '-') || '/' || ifnull(Email, '')"
                                          " FROM zakaznici WHERE Prijmeni = ?",
                                          {prijmeni})
                .toString();
        };
        // Novák keeps his recorded class spelling and birth date, and gains the e-mail from the
        // file.
        QCOMPARE(pupil("Novák"), QString("5.A/2014-03-02/jan@skola.cz"));
        // Nová is stored with the class as the file spelt it and with no date, shown here as "-".
        QCOMPARE(pupil("Nová"), QString("5. A/-/"));

        // The dated list spells the class "5.A", yet it still finds Nová in "5. A" and plans to
        // add her date instead of a second pupil.
        ClassList dated = parseClassList("Příjmení;Jméno;Třída;Datum narození\nNová;Eva;5.A;1.1.2015\n");
        planImport(dated);
        QCOMPARE(outcome(dated), QStringList{"2 Nová|Eva|5.A: aktualizace: datum narození → 01.01.2015"});
        QCOMPARE(applyImport(dated).updated, 1);
        // Only the date was written; the class keeps its earlier spelling.
        QCOMPARE(pupil("Nová"), QString("5. A/2015-01-01/"));
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt(), 2);
    }

    // A trigger refuses the third row's insert. The rows before it must not stay written either,
    // so the whole import succeeds together or leaves nothing.
    void aFailureWritesNoRow()
    {
        LibraryFixture f;
        const int novak = f.addCustomer("1.A", "Novák", "Jan");
        // The trigger aborts only for the surname "Chyba", so the earlier update and insert run
        // before the failure.
        LibraryFixture::exec("CREATE TRIGGER no_error BEFORE INSERT ON zakaznici WHEN NEW.Prijmeni = 'Chyba'"
                             " BEGIN SELECT RAISE(ABORT, 'řádek odmítnut'); END");
        ClassList list = parseClassList("Příjmení;Jméno;Třída;Datum narození\n"
                                        "Novák;Jan;2.A;2.3.2014\n"
                                        "Nová;Eva;1.B;1.1.2015\n"
                                        "Chyba;Petr;1.B;1.1.2015\n");
        planImport(list);
        // The database's refusal comes out of applyImport as DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, applyImport(list));
        // Novák's move to 2.A, which ran before the failing row, is not kept.
        QCOMPARE(LibraryFixture::scalar("SELECT Trida FROM zakaznici WHERE ID_Osoby = ?", {novak}).toString(),
                 QString("1.A"));
        // Nová was not kept either.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt(), 1);
    }
};

QTEST_MAIN(TestPupilImport)
#include "test_pupil_import.moc"
