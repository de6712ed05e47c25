// The administration window "Správa knihovny", opened from the desk: backups and the restore, the new
// school year and the import of pupils, each followed by the desk showing the database as it is.
#include "admin/admin_window.h"
#include "data/base/dates.h"
#include "data/library/admin_settings.h"
#include "data/library/settings_files.h"
#include "support/gui_test.h"
#include "support/review_windows.h"
#include "ui/file_dialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// The slots build a library, start the desk and open TFSprava from btnSprava. They drive its
// controls, then check the window, the database and the desk's Query1. Message-box answers are
// queued with boxes().answer before each click that asks a question, in the order the questions
// come.
class TestAdminWindow : public GuiTest {
    Q_OBJECT
  private slots:
    // Checks where the button sits, that Alt+S belongs to it alone, and the title and pages of the
    // window it opens.
    void buttonBeforeHelpAndAltSOpensTheWindow()
    {
        auto& [lib, desk] = fixture<DeskOver<>>();
        QVERIFY(QTest::qWaitForWindowActive(&desk));
        auto* button = control<QPushButton>(&desk, "btnSprava");
        QCOMPARE(button->text(), QString("&Správa"));
        QLayout* toolbar = control<QWidget>(&desk, "Panel1")->layout();
        // The button must sit immediately before Button4 in Panel1's layout, so its index plus one
        // equals Button4's index.
        QCOMPARE(toolbar->indexOf(button) + 1, toolbar->indexOf(control<QPushButton>(&desk, "Button4")));
        // No other button, label or tab of the desk answers Alt+S.
        QStringList holders;
        const QKeySequence altS(Qt::ALT | Qt::Key_S);
        // Buttons, labels and tab titles are all searched, because a mnemonic on any of them takes
        // an Alt key. QKeySequence::mnemonic turns "&Správa" into Alt+S.
        for (auto* b : desk.findChildren<QAbstractButton*>())
            if (QKeySequence::mnemonic(b->text()) == altS) holders << b->objectName();
        for (auto* l : desk.findChildren<QLabel*>())
            if (QKeySequence::mnemonic(l->text()) == altS) holders << l->objectName();
        for (auto* tabs : desk.findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (QKeySequence::mnemonic(tabs->tabText(i)) == altS) holders << tabs->objectName();
        // A second name in the list would make Alt+S reach two controls on the desk.
        QCOMPARE(holders, QStringList{"btnSprava"});

        QString title;
        QStringList pages;
        {
            // The watcher records the title and the tab texts of the window that opens, then
            // closes it so that the click can return. The braces end the watch before the checks
            // below.
            const ModalWatch watch([&](QWidget* modal) {
                title = modal->windowTitle();
                if (auto* tabs = modal->findChild<QTabWidget*>("Stranky"))
                    for (int i = 0; i < tabs->count(); ++i)
                        pages << tabs->tabText(i);
                modal->close();
            });
            // The key clicks the button as a click of the mouse would, a moment later; the loop ends once that
            // click has opened and closed the window.
            QEventLoop clicked;
            connect(button, &QPushButton::clicked, &clicked, &QEventLoop::quit, Qt::QueuedConnection);
            QTest::keyClick(&desk, Qt::Key_S, Qt::AltModifier);
            clicked.exec();
        }
        QCOMPARE(title, QString("Správa knihovny"));
        // Tab texts keep their ampersands, so each page has its own Alt letter: l, r, k and g.
        QCOMPARE(pages, QStringList({"Zá&lohy", "Nový školní &rok", "Import žá&ků", "Import katalo&gu"}));
        // No message box may have appeared; describe() puts any that did into the failure text.
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // A manual backup is listed with its counts. A restore from it brings back the old data and
    // the desk searches again.
    void backupNowThenRestoreReopensTheDesk()
    {
        ReadyLibrary lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        TFHlavni desk;
        startDesk(desk);
        auto* button = control<QPushButton>(&desk, "btnSprava");
        // QVERIFY around inWindow fails the slot when inWindow returns false.
        QVERIFY(inWindow<TFSprava>(button, [&](TFSprava* w) {
            auto* table = control<QTableWidget>(w, "tblZalohy");
            // A fresh library has no backups listed.
            QCOMPARE(table->rowCount(), 0);
            // One answer for the single message the backup shows, which names the file.
            boxes().answer(true);
            control<QPushButton>(w, "btnZalohovat")->click();
            QVERIFY(boxes().take().value(0).text.startsWith("Záloha je uložena v souboru"));
            QCOMPARE(table->rowCount(), 1);
            const QStringList row = rowOf(table, 0);
            QVERIFY2(row[0].startsWith("16.12.2026 "), qPrintable(row[0]));
            // Columns 1 to 4 give the kind "ručně" and the counts: 1 pupil (the one added above),
            // 0 media, 0 loans.
            QCOMPARE(row.mid(1, 4), QStringList({"ručně", "1", "0", "0"}));
            const QString library = LibraryFixture::scalar("SELECT Identita FROM knihovna").toString();
            // The file name starts with "lendora-", the library's Identita and the date in
            // year-month-day order, and ends with "-rucni.sqlite".
            QVERIFY2(row[5].startsWith("lendora-" + library + "-2026-12-16-") && row[5].endsWith("-rucni.sqlite"),
                     qPrintable(row[5]));
            // Restore stays disabled until a backup row is selected.
            QVERIFY(!control<QPushButton>(w, "btnObnovit")->isEnabled());
        }));

        // Later changes, shown by the desk's search.
        LibraryFixture::exec(
            "INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Dluhy) VALUES ('2.B', 'Nováková', 'Eva', 0)");
        control<QLineEdit>(&desk, "Edit1")->setText("nov");
        // Both Novák and the newly inserted Nováková match "nov", so the search finds 2.
        QCOMPARE(desk.Query1.recordCount(), 2);

        QVERIFY(inWindow<TFSprava>(button, [&](TFSprava* w) {
            control<QTableWidget>(w, "tblZalohy")->selectRow(0);
            QVERIFY(control<QPushButton>(w, "btnObnovit")->isEnabled());
            // Two answers: one for the confirmation and one for the information box that follows.
            boxes().answer(true);
            boxes().answer(true);
            control<QPushButton>(w, "btnObnovit")->click();
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[0].kind, msg::Kind::Confirmation);
            // The confirmation gives the backup's own counts: 1 pupil, from before Nováková was
            // inserted.
            QVERIFY2(shown[0].text.contains("V záloze je žáků: 1, médií: 0, vypůjčeno: 0."), qPrintable(shown[0].text));
            QCOMPARE(shown[1].kind, msg::Kind::Information);
            QVERIFY(!w->isVisible()); // the window closes after the restore
            QVERIFY(w->restored());
        }));
        // The desk searches again with the text on screen, on the restored database.
        QCOMPARE(control<QLineEdit>(&desk, "Edit1")->text(), QString("nov"));
        // Only Novák is left: the restored database lacks the later row, and the desk has searched
        // again.
        QCOMPARE(desk.Query1.recordCount(), 1);
        QCOMPARE(desk.Query1.text("Prijmeni"), QString("Novák"));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // The preview of classes and leavers, then the run: one pupil is promoted, one leaver is
    // removed and one is moved to the graduates' class.
    void newSchoolYearWithItsPreview()
    {
        ReadyLibrary lib;
        lib.addCustomer("8.A", "Adámek", "Petr");
        const int free = lib.addCustomer("9.A", "Cibulka", "Jan");
        const int borrower = lib.addCustomer("9.A", "Dušek", "Karel");
        // The borrower's open loan keeps him from being removed; his reservation-free classmate is
        // removed.
        lib.addLoan(borrower, lib.addMedium("Ostrov pokladů"), QDate(2026, 12, 1), QDate(2026, 12, 20), "Vypůjčeno");
        // Cibulka, who is removed, waits for the book Dušek has out: the reservation goes with him.
        LibraryFixture::exec("INSERT INTO rezervace (ID_Osoby, Nazev, Autor, Datum) VALUES (?, 'Ostrov pokladů',"
                             " 'Autor', '2026-12-10')",
                             {free});
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [&](TFSprava* w) {
            control<QTabWidget>(w, "Stranky")->setCurrentWidget(control<QWidget>(w, "tabRok"));
            auto* classes = control<QTableWidget>(w, "tblTridy");
            auto* leavers = control<QTableWidget>(w, "tblOdchazejici");
            // Each class row holds the class, its pupil count and what happens to it. 8.A has 1
            // pupil and goes to 9.A. 9.A has 2 and leaves, since 9 is the last grade.
            QCOMPARE(classes->rowCount(), 2);
            QCOMPARE(rowOf(classes, 0), QStringList({"8.A", "1", "9.A"}));
            QCOMPARE(rowOf(classes, 1), QStringList({"9.A", "2", "odchází"}));
            // Dušek has a loan, so he goes to "Absolventi 2026" and the title he has out is shown.
            // Cibulka owes 0 and has nothing out, so he is removed.
            QCOMPARE(rowOf(leavers, 0),
                     QStringList({"Dušek", "Karel", "9.A", "0", "Absolventi 2026", "Ostrov pokladů"}));
            QCOMPARE(rowOf(leavers, 1), QStringList({"Cibulka", "Jan", "9.A", "0", "vyřadí se", ""}));
            // With cbVyradit cleared, Cibulka too would go to the graduates' class. It is set
            // again so that the run removes him.
            control<QCheckBox>(w, "cbVyradit")->setChecked(false);
            QCOMPARE(rowOf(leavers, 1)[4], QString("Absolventi 2026"));
            control<QCheckBox>(w, "cbVyradit")->setChecked(true);
            // The last grade is remembered in the administration's own file.
            control<QSpinBox>(w, "spRocnik")->setValue(8);
            // The second line of the admin settings file holds the last grade. With 8, 8.A leaves
            // and 9.A is left unchanged.
            QCOMPARE(readLines(kAdminSettingsFile, 2).value(1), QString("8"));
            QCOMPARE(rowOf(classes, 0).last(), QString("odchází"));
            QCOMPARE(rowOf(classes, 1).last(), QString("beze změny"));
            // Back to 9, so the run uses the preview checked above.
            control<QSpinBox>(w, "spRocnik")->setValue(9);

            // The first answer confirms the run; the second declines printing cards at the
            // question in the result box.
            boxes().answer(true);
            boxes().answer(false); // no cards printed now
            control<QPushButton>(w, "btnNovyRok")->click();
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].kind, msg::Kind::Confirmation);
            // The question before the run gives the split: 1 promoted, 2 leaving, of whom 1 is
            // removed and 1 is moved.
            QVERIFY2(shown[0].text.contains(
                         "Postoupí o ročník: 1\nOdchází: 2 (vyřadí se: 1, do třídy \"Absolventi 2026\" přejde: 1)"),
                     qPrintable(shown[0].text));
            QVERIFY2(shown[1].text.contains("Postoupilo o ročník: 1\nVyřazeno: 1"), qPrintable(shown[1].text));
            // Both the question and the result name the cancelled reservation of the removed
            // pupil.
            for (const auto& s : shown)
                QVERIFY2(s.text.contains("\nZrušené rezervace vyřazených žáků: 1 („Ostrov pokladů“)"),
                         qPrintable(s.text));
            // Cibulka's reservation was the only one, so the table is left empty.
            QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM rezervace").toInt(), 0);
            // The window says that the year is done, and plans no next promotion.
            QVERIFY(control<QLabel>(w, "lblProvedeno")->isVisibleTo(w));
            // After the run, 9.A holds Adámek and the graduates' class holds Dušek. The last
            // column is empty because no further promotion is planned this year.
            QCOMPARE(rowOf(classes, 0), QStringList({"9.A", "1", ""}));
            QCOMPARE(rowOf(classes, 1), QStringList({"Absolventi 2026", "1", ""}));
            QCOMPARE(leavers->rowCount(), 0);
        }));
        // The desk holds two pupils, Adámek and Dušek; Cibulka is gone.
        QCOMPARE(desk.Query1.recordCount(), 2);
        QVERIFY(desk.Query1.locate("Prijmeni", "Adámek"));
        QCOMPARE(desk.Query1.text("Trida"), QString("9.A"));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // Turned on 30.06 and tried again on 01.09 by a colleague: the same school year. The second run is refused
    // with when it was done and the backup from before it, unless the librarian says twice that he means it.
    void newSchoolYearOnlyOnceASchoolYear()
    {
        // A second run in the same school year needs two confirmations. The run in the next school
        // year is planned as usual.
        ReadyLibrary lib;
        setToday(QDate(2026, 6, 30));
        lib.writeLastRun(QDate(2026, 6, 30));
        const int eighth = lib.addCustomer("8.A", "Adámek", "Petr", 5); // owes: stays when he leaves
        const int ninth = lib.addCustomer("9.A", "Cibulka", "Jan");
        // Reads the class straight from the database, so the checks do not depend on the desk.
        const auto classOf = [](int id) {
            return LibraryFixture::scalar("SELECT Trida FROM zakaznici WHERE ID_Osoby = ?", {id}).toString();
        };
        TFHlavni desk;
        startDesk(desk);
        auto* admin = control<QPushButton>(&desk, "btnSprava");
        QVERIFY(inWindow<TFSprava>(admin, [&](TFSprava* w) {
            // Before the first run the window shows no "done" label.
            QVERIFY(!control<QLabel>(w, "lblProvedeno")->isVisibleTo(w));
            boxes().answer(true);
            boxes().answer(false); // the cards of the pupils moved up are not printed now
            control<QPushButton>(w, "btnNovyRok")->click();
            QCOMPARE(boxes().take().size(), 2);
            // The label gives the school year, the date of the run and, in brackets, a part that
            // is not checked here.
            const QString done = control<QLabel>(w, "lblProvedeno")->text();
            QVERIFY2(done.startsWith("Nový školní rok 2026/2027 byl proveden dne 30.06.2026 (") &&
                         done.endsWith("). Další posun ročníků je na řadě až pro školní rok 2027/2028."),
                     qPrintable(done));
        }));
        QCOMPARE(classOf(eighth), QString("9.A"));
        // Cibulka owes nothing and is removed; Adámek, who owes 5, moved up to 9.A.
        QVERIFY(!LibraryFixture::scalar("SELECT count(*) FROM zakaznici WHERE ID_Osoby = ?", {ninth}).toBool());
        // The backup path is stored in knihovna.Skolni_Rok_Zaloha. It is made native because the
        // refusal message shows it in that form.
        const QString backup =
            QDir::toNativeSeparators(LibraryFixture::scalar("SELECT Skolni_Rok_Zaloha FROM knihovna").toString());
        QVERIFY2(backup.endsWith("-pred-novym-rokem.sqlite") && QFileInfo::exists(backup), qPrintable(backup));

        setToday(QDate(2026, 9, 1));
        QVERIFY(inWindow<TFSprava>(admin, [&](TFSprava* w) {
            control<QTabWidget>(w, "Stranky")->setCurrentWidget(control<QWidget>(w, "tabRok"));
            QVERIFY(control<QLabel>(w, "lblProvedeno")->isVisibleTo(w));
            // Adámek is now in 9.A, yet no leavers are planned, because the year's run is already
            // done.
            QCOMPARE(control<QTableWidget>(w, "tblOdchazejici")->rowCount(), 0); // no plan for 9.A
            auto* turn = control<QPushButton>(w, "btnNovyRok");
            // Refused at the first question, then at the second: nothing changes either way.
            for (const QList<bool>& answers : {QList<bool>{false}, QList<bool>{true, false}}) {
                for (bool a : answers)
                    boxes().answer(a);
                turn->click();
                const auto shown = boxes().take();
                // As many boxes appear as answers were given, so a refusal ends the run with no
                // further question.
                QCOMPARE(shown.size(), answers.size());
                QCOMPARE(shown[0].kind, msg::Kind::Confirmation);
                QVERIFY2(shown[0].text.startsWith("Nový školní rok 2026/2027 už byl proveden dne 30.06.2026 ("),
                         qPrintable(shown[0].text));
                QVERIFY2(
                    shown[0].text.contains(QString("Před ním se databáze zazálohovala do souboru \"%1\"").arg(backup)),
                    qPrintable(shown[0].text));
                QVERIFY2(shown[0].text.endsWith("Opravdu ho provést v tomto školním roce podruhé?"),
                         qPrintable(shown[0].text));
                // In the second pass the usual question about the run follows the warning.
                if (answers.size() == 2) QVERIFY(shown[1].text.startsWith("Provést nový školní rok?"));
                QCOMPARE(classOf(eighth), QString("9.A"));
            }
            // Said twice, it is done.
            for (bool a : {true, true, false})
                boxes().answer(a);
            turn->click();
            QCOMPARE(boxes().take().size(), 3);
        }));
        // Adámek owes money, so on leaving he is moved to the graduates' class rather than
        // removed.
        QCOMPARE(classOf(eighth), QString("Absolventi 2026"));

        // The next school year plans the promotion again.
        setToday(QDate(2027, 6, 29));
        // A date in the next school year hides the label. The only class left, the graduates', is
        // shown as unchanged.
        QVERIFY(inWindow<TFSprava>(admin, [&](TFSprava* w) {
            QVERIFY(!control<QLabel>(w, "lblProvedeno")->isVisibleTo(w));
            QCOMPARE(rowOf(control<QTableWidget>(w, "tblTridy"), 0).last(), QString("beze změny"));
        }));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // Reads a Windows-1250 list with new, updated and skipped pupils and imports it. A list
    // lacking a needed column is then refused.
    void importFromAClassList()
    {
        ReadyLibrary lib;
        lib.addCustomer("1.A", "Novák", "Jan");
        const QString good = QDir::current().filePath("1A.csv");
        // CRLF lines in Windows-1250 with four data rows. Novák is already known and changes
        // class. Two pupils are new, one with spaces in the date. One row has no surname.
        writeBytes(good, toWindows1250("Příjmení;Jméno;Třída;Datum narození\r\n"
                                       "Novák;Jan;2.A;2.3.2014\r\n"
                                       "Šťastná;Eliška;2.A;15.3.2015\r\n"
                                       "Dvořák;Adam;2.A;1. 2. 2015\r\n"
                                       ";Bez příjmení;2.A;1.1.2015\r\n"));
        const QString bad = QDir::current().filePath("spatny.csv");
        // This file has no Příjmení column, which the window refuses.
        writeBytes(bad, "Jméno;Třída\nJan;1.A\n");
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [&](TFSprava* w) {
            control<QTabWidget>(w, "Stranky")->setCurrentWidget(control<QWidget>(w, "tabImport"));
            auto* table = control<QTableWidget>(w, "tblImport");
            auto* importButton = control<QPushButton>(w, "btnImportovat");
            // The path is set before btnSoubor is clicked, for the file dialog the button opens.
            fileDialog::setNextFileName(good);
            control<QPushButton>(w, "btnSoubor")->click();
            // One row for each data line, the skipped one included.
            QCOMPARE(table->rowCount(), 4);
            // The first column is 2 for the first data row, the header counting as 1. The last
            // column describes Novák's change of class.
            QCOMPARE(rowOf(table, 0),
                     QStringList({"2", "Novák", "Jan", "2.A", "2.3.2014", "aktualizace: třída 1.A → 2.A"}));
            QCOMPARE(rowOf(table, 1).last(), QString("nový žák"));
            QCOMPARE(rowOf(table, 3).last(), QString("přeskočen: chybí příjmení"));
            QCOMPARE(control<QLabel>(w, "lblSoubor")->text(),
                     QString("1A.csv (kódování Windows-1250, oddělovač \";\")"));
            // Two new pupils (Šťastná, Dvořák), Novák's update and the row without a surname.
            QCOMPARE(control<QLabel>(w, "lblSouhrn")->text(), QString("Noví žáci: 2, aktualizace: 1, přeskočeno: 1"));
            QVERIFY(importButton->isEnabled());

            boxes().answer(true);
            boxes().answer(false); // no cards printed now
            importButton->click();
            const auto shown = boxes().take();
            QCOMPARE(shown.size(), 2);
            // The result box also asks about printing cards for the 2 added pupils; that question
            // is answered no.
            QCOMPARE(shown[1].text,
                     QString("Import žáků je dokončen.\n\nPřidáno: 2\nAktualizováno: 1\nPřeskočeno: 1\n\n"
                             "Vytisknout průkazy přidaných žáků (2)?"));
            // After the import the file is read again. Every row now matches the records or is
            // skipped, so Import is disabled.
            QVERIFY(!importButton->isEnabled()); // read again, the file has nothing more to do
            QCOMPARE(rowOf(table, 1).last(), QString("přeskočen: údaje se shodují s evidencí"));

            // A file without the needed columns is refused, and nothing of the previous one stays.
            boxes().answer(true);
            fileDialog::setNextFileName(bad);
            control<QPushButton>(w, "btnSoubor")->click();
            const auto refused = boxes().take();
            QCOMPARE(refused.size(), 1);
            QCOMPARE(refused[0].kind, msg::Kind::Error);
            QVERIFY(refused[0].text.startsWith("Ve třídním seznamu chybí sloupce: Příjmení."));
            // The refused file empties the table, so nothing from the previous file can be
            // imported.
            QCOMPARE(table->rowCount(), 0);
            QVERIFY(!importButton->isEnabled());
        }));
        // Novák plus the two pupils added.
        QCOMPARE(desk.Query1.recordCount(), 3);
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }

    // Class lists as schools write them: without birth dates (the pupils known by name and class, as the preview
    // says), and a spreadsheet's own file picked by mistake; the window says which columns are needed.
    void importOfClassListsAsSchoolsWriteThem()
    {
        ReadyLibrary lib;
        lib.addCustomer("5.A", "Novák", "Jan");
        const QString list = QDir::current().filePath("5A.csv");
        // No birth dates, and the class is written "5. A". The existing Novák in 5.A is matched by
        // name and class.
        writeBytes(list, "Příjmení;Jméno;Třída\nNovák;Jan;5. A\nNová;Eva;5. A\n");
        const QString workbook = QDir::current().filePath("5A.xlsx");
        // Eight fixed leading bytes plus 200 filler bytes in a file named .xlsx. The refusal is
        // expected to call it a spreadsheet workbook.
        writeBytes(workbook, QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(200, 'x'));
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [&](TFSprava* w) {
            control<QTabWidget>(w, "Stranky")->setCurrentWidget(control<QWidget>(w, "tabImport"));
            // The format label lists the needed columns and the other names each one may have.
            QVERIFY2(control<QLabel>(w, "lblFormat")
                         ->text()
                         .contains("Nutné jsou Příjmení a Jméno (také „Křestní "
                                   "jméno“) a k nim Třída nebo Datum narození (také "
                                   "„Datum nar.“, „Narozen“); nepovinné jsou "
                                   "Bydliště (také „Adresa“) a E-mail"),
                     qPrintable(control<QLabel>(w, "lblFormat")->text()));
            auto* table = control<QTableWidget>(w, "tblImport");
            fileDialog::setNextFileName(list);
            control<QPushButton>(w, "btnSoubor")->click();
            // Novák is skipped as the same pupil, the match noted as made by name and class.
            QCOMPARE(rowOf(table, 0).last(), QString("přeskočen: údaje se shodují s evidencí (podle jména a třídy)"));
            QCOMPARE(rowOf(table, 1).last(), QString("nový žák (bez data narození)"));
            QCOMPARE(control<QLabel>(w, "lblSouhrn")->text(),
                     QString("Noví žáci: 1, aktualizace: 0, přeskočeno: 1. Seznam nemá sloupec Datum narození: žáci "
                             "se poznají podle příjmení, jména a třídy."));
            boxes().answer(true);
            boxes().answer(false); // the new pupils' cards are not printed now
            control<QPushButton>(w, "btnImportovat")->click();
            // One confirmation and the printing question, answered no.
            QCOMPARE(boxes().take().size(), 2);

            boxes().answer(true);
            fileDialog::setNextFileName(workbook);
            control<QPushButton>(w, "btnSoubor")->click();
            const auto refused = boxes().take();
            QCOMPARE(refused.size(), 1);
            QVERIFY2(refused[0].text.startsWith("Soubor není třídní seznam ve formátu CSV v kódování UTF-8 nebo "
                                                "Windows-1250: je to sešit tabulkového procesoru (.xlsx nebo .ods). "
                                                "Otevřete jej v tabulkovém procesoru a uložte jako CSV"),
                     qPrintable(refused[0].text));
            QCOMPARE(table->rowCount(), 0);
        }));
        // Eva is stored with the file's spelling "5. A"; Novák keeps his class 5.A.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici WHERE Trida = '5. A'").toInt(), 1);
        // Only Eva was added to the one pupil already there.
        QCOMPARE(LibraryFixture::scalar("SELECT count(*) FROM zakaznici").toInt(), 2);
    }

    // Every table shows its texts whole: its last column takes the room that is left, or, where its texts need
    // more, as much as they need with a scroll bar; the window can be made larger.
    void tablesShowTheirTextsWhole()
    {
        // Each table gets rows and a long text, then every column is checked to be at least as
        // wide as its contents and its header need.
        ReadyLibrary lib;
        // Classes 9.A, 8.A and 7.A fill the class table; the 9.A pupil fills the leavers' table.
        for (int i = 0; i < 3; ++i)
            lib.addCustomer(QString("%1.A").arg(9 - i), "Novák", QString("Jan %1").arg(i));
        const QString list = QDir::current().filePath("seznam.csv");
        // A long address and a two-digit year give the import table wide texts.
        writeBytes(list, "Příjmení;Jméno;Třída;Datum narození;Bydliště\n"
                         "Novák;Jan 0;9.A;;Velké Meziříčí, Náměstí Svobody 1234/56\n"
                         "Nová;Eva;5.A;30.4.19;\n");
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [&](TFSprava* w) {
            // Differing minimum and maximum sizes mean the window can be resized.
            QVERIFY(w->minimumSize() != w->maximumSize());
            auto* pages = control<QTabWidget>(w, "Stranky");
            pages->setCurrentWidget(control<QWidget>(w, "tabImport"));
            fileDialog::setNextFileName(list);
            control<QPushButton>(w, "btnSoubor")->click();
            for (const char* name : {"tblImport", "tblTridy", "tblOdchazejici"}) {
                auto* table = control<QTableWidget>(w, name);
                for (int page = 0; page < pages->count(); ++page)
                    if (pages->widget(page)->isAncestorOf(table)) pages->setCurrentIndex(page);
                QCoreApplication::processEvents();
                for (int c = 0; c < table->columnCount(); ++c) {
                    // sizeHintForColumn is protected in QTableView but public in
                    // QAbstractItemView, so it is called through the base pointer.
                    const QAbstractItemView* view = table;
                    const int needed =
                        std::max(view->sizeHintForColumn(c), table->horizontalHeader()->sectionSizeHint(c));
                    QVERIFY2(table->columnWidth(c) >= needed, qPrintable(QString("%1, column %2: %3 of %4")
                                                                             .arg(name)
                                                                             .arg(c)
                                                                             .arg(table->columnWidth(c))
                                                                             .arg(needed)));
                }
            }
        }));
    }

    // A chosen backup folder is shown and saved to the admin settings file; the reset goes back to
    // the zalohy folder.
    void backupFolderChosenAndReset()
    {
        ReadyLibrary lib;
        const QString stick = QDir::current().filePath("usb");
        QVERIFY(QDir().mkpath(stick));
        TFHlavni desk;
        startDesk(desk);
        QVERIFY(inWindow<TFSprava>(control<QPushButton>(&desk, "btnSprava"), [&](TFSprava* w) {
            auto* folder = control<QLineEdit>(w, "edSlozka");
            // With nothing chosen, the folder is zalohy under the current directory.
            QCOMPARE(folder->text(), QDir::current().filePath("zalohy"));
            fileDialog::setNextFileName(stick);
            control<QPushButton>(w, "btnSlozka")->click();
            QCOMPARE(folder->text(), stick);
            // The admin settings file holds the folder on its first line and the grade 9 on its
            // second.
            QCOMPARE(readLines(kAdminSettingsFile, 2), QStringList({stick, "9"}));
            control<QPushButton>(w, "btnVychoziSlozka")->click();
            QCOMPARE(folder->text(), QDir::current().filePath("zalohy"));
            // The reset leaves the first line empty, and the window shows the zalohy folder again.
            QCOMPARE(readLines(kAdminSettingsFile, 1), QStringList{""});
        }));
        QVERIFY2(boxes().shown().isEmpty(), qPrintable(boxes().describe()));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test.
QTEST_MAIN(TestAdminWindow)
#include "test_admin_window.moc"
