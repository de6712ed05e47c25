// A real run of the administration's operations on a library folder, timed: a backup, the new school year
// with the pupils per class before and after, and the import of a class list of 500 rows (written into the
// folder as "tridni_seznam_500.csv": 450 new pupils and 50 pupils of the library moving to another class).
// The library is changed: run it on a generated copy.
//
//   lendora_admin_run FOLDER
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/db/database.h"
#include "data/db/query.h"
#include "data/library/admin_settings.h"
#include "data/library/backups.h"
#include "data/library/settings_files.h"
#include "data/school/pupil_import.h"
#include "data/school/school_year.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Prints one line of pupil counts per class, such as "before: 1.A=25 1.B=24".
void printClasses(const char* title)
{
    Query q;
    q.setSql({QStringLiteral("SELECT Trida, count(*) AS Pocet FROM zakaznici GROUP BY Trida ORDER BY Trida")});
    q.open();
    std::printf("%s:", title);
    // `Query` rows are numbered from 1 to `recordCount`.
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        std::printf(" %s=%d", qPrintable(q.text(QStringLiteral("Trida"))), q.integer(QStringLiteral("Pocet")));
    }
    std::printf("\n");
}

// Semicolon-separated with a header row and CRLF line ends, encoded as Windows-1250.
QByteArray classList()
{
    QString text = QStringLiteral("Příjmení;Jméno;Třída;Datum narození;Bydliště;E-mail\r\n");
    Query q;
    // The 50 lowest-ID pupils come back under their own names and birth dates, which puts them in
    // class 3.C.
    q.setSql({QStringLiteral("SELECT Prijmeni, Jmeno, Datum_Naroz FROM zakaznici ORDER BY ID_Osoby LIMIT 50")});
    q.open();
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        text += QStringLiteral("%1;%2;3.C;%3;;\r\n")
                    .arg(q.text(QStringLiteral("Prijmeni")), q.text(QStringLiteral("Jmeno")),
                         q.text(QStringLiteral("Datum_Naroz")));
    }
    // The class letter cycles through A, B and C, the day through 1 to 28 and the month through 1
    // to 12, so every date is valid. For example, i = 29 gives "Nováček 29", class 1.C, born
    // 2.6.2019.
    for (int i = 0; i < 450; ++i)
        text += QStringLiteral("Nováček %1;Šimon;1.%2;%3.%4.2019;Třebíč;simon%1@skola.example\r\n")
                    .arg(i)
                    .arg(QChar(u'A' + i % 3))
                    .arg(1 + i % 28)
                    .arg(1 + i % 12);
    return toWindows1250(text);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    initProgramLocale();
    // A missing folder argument, or one that cannot be entered, prints the usage and exits with 2.
    if (argc != 2 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: lendora_admin_run FOLDER\n");
        return 2;
    }
    try {
        openDatabase();
        QElapsedTimer t;
        t.start();
        const BackupFile backup = makeBackup(BackupKind::Manual);
        std::printf("backup: %lld ms, %lld kB\n", t.elapsed(), QFileInfo(backup.path).size() / 1024);

        printClasses("before");
        // The same last grade is used for the plan and for applying it.
        const int lastGrade = readAdminSettings().lastGrade;
        t.restart();
        // The plan is made before applying, so its list of leavers describes the library as it
        // was.
        const SchoolYearPlan plan = planSchoolYear(lastGrade);
        const qint64 planned = t.elapsed();
        t.restart();
        const SchoolYearResult year = applySchoolYear(lastGrade, true);
        std::printf("school year (last grade %d): preview %lld ms, applied with its backup %lld ms; moved up %d, "
                    "removed %d, staying %d, left alone %d\n",
                    lastGrade, planned, t.elapsed(), year.movedUp, year.removed, year.staying, year.leftAlone);
        int owing = 0;
        // Counts the leavers that `removable()` rejects, reported as those with a loan or a debt.
        for (const Leaver& l : plan.leavers)
            owing += !l.removable();
        std::printf("leavers: %zu, of them with a loan or a debt: %d\n", plan.leavers.size(), owing);
        printClasses("after");

        const QString path = QDir::current().filePath(QStringLiteral("tridni_seznam_500.csv"));
        QFile file(path);
        // A failed open or write throws `FileError`, which the catch below reports with exit code
        // 1.
        if (!file.open(QIODevice::WriteOnly) || file.write(classList()) < 0) throw FileError(path);
        file.close();
        t.restart();
        ClassList list = readClassList(path);
        // The preview is timed together with reading the file, and applying is timed on its own.
        planImport(list);
        const qint64 preview = t.elapsed();
        t.restart();
        const ImportResult imported = applyImport(list);
        std::printf("import of %zu rows: read and preview %lld ms, applied with its backup %lld ms; added %d, "
                    "updated %d, skipped %d\n",
                    list.rows.size(), preview, t.elapsed(), imported.added, imported.updated, imported.skipped);
        closeDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
