/*
 * Reads a class list from a CSV file, matches its rows to the pupils on record, and writes them.
 * readClassList loads the bytes. parseClassList refuses spreadsheet workbooks and UTF-16, decodes
 * the text, finds the separator, splits it into records and maps the header's names to columns.
 * planImport gives each row an action (new, update or skip) with a reason, by comparing it with
 * all pupils in zakaznici. applyImport makes a backup, plans again inside a transaction and runs
 * the inserts and updates. A pupil is known by name and birth date, or by name and class when the
 * row has no date.
 */
#include "data/school/pupil_import.h"

#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/db/database.h"
#include "data/db/query.h"
#include "data/library/backups.h"
#include "data/library/settings_files.h"
#include "data/school/class_names.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace {

// The limit is checked on the file's size before anything is read.
constexpr qint64 kLargestClassList = 10 * 1024 * 1024;

enum Column { Prijmeni, Jmeno, Trida, DatumNarozeni, Bydliste, Email, ColumnCount };

struct ColumnName {
    const char* shown;                       // as the user writes it
    // The keys are written in headerKey's form: no diacritics, lower case, letters and digits
    // only.
    std::initializer_list<const char*> keys; // the headers that name it, as compared (headerKey)
};
// Each column with the other headers that class lists give it.
const ColumnName kColumns[ColumnCount] = {
    {"Příjmení", {"prijmeni"}},
    {"Jméno", {"jmeno", "krestnijmeno"}},
    {"Třída", {"trida"}},
    {"Datum narození", {"datumnarozeni", "datumnar", "narozeni", "narozen", "datumnarozen"}},
    {"Bydliště", {"bydliste", "adresa"}},
    {"E-mail", {"email", "emailovaadresa"}},
};

// A column name without diacritics, case, spaces and punctuation: "Datum narození" is "datumnarozeni".
QString headerKey(const QString& name)
{
    QString key;
    // Decomposition splits each letter into its base and its accent marks; the marks are neither
    // letters nor numbers and are dropped, so "Křestní jméno" gives "krestnijmeno".
    for (const QChar c : name.normalized(QString::NormalizationForm_D))
        if (c.isLetterOrNumber()) key += c.toLower();
    return key;
}

// How to make a class list of a spreadsheet's table.
const QString kHowToSaveCsv = QStringLiteral(
    "Otevřete jej v tabulkovém procesoru a uložte jako CSV: v Excelu „Soubor → Uložit jako“ a typ „CSV UTF-8 "
    "(s oddělovači)“, v LibreOffice Calc „Soubor → Uložit jako“, typ „Text CSV (.csv)“ a znaková sada „Unicode "
    "(UTF-8)“. Ten soubor pak vyberte zde.");

// A spreadsheet's own file, or text in UTF-16, picked instead of the CSV: said as such, never read as columns.
void refuseWhatIsNoCsv(const QByteArray& bytes)
{
    QString what;
    // The leading bytes are compared with the signatures that the messages below name; a NUL byte
    // anywhere in the first 1000 bytes is also taken as UTF-16.
    if (bytes.startsWith("PK\x03\x04"))
        what = QStringLiteral("sešit tabulkového procesoru (.xlsx nebo .ods)");
    else if (bytes.startsWith("\xD0\xCF\x11\xE0"))
        what = QStringLiteral("sešit Excelu ve starém formátu (.xls)");
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.left(1000).contains('\0'))
        what = QStringLiteral("text v kódování UTF-16 (Unicode)");
    else
        return;
    // The error names what was found and adds how to save the table as CSV.
    throw AppError(QStringLiteral("Soubor není třídní seznam ve formátu CSV v kódování UTF-8 nebo Windows-1250: je to "
                                  "%1. ")
                       .arg(what) +
                   kHowToSaveCsv);
}

// UTF-8 when the bytes are valid UTF-8 (a byte order mark dropped), Windows-1250 otherwise.
QString decode(const QByteArray& bytes, QString& encoding)
{
    encoding = QStringLiteral("UTF-8");
    // With a byte order mark, the rest is taken as UTF-8 without checking it.
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Any invalid sequence falls back to Windows-1250, so a file in that encoding with Czech
    // letters is read in it.
    if (!utf8.hasError()) return text;
    encoding = QStringLiteral("Windows-1250");
    return fromWindows1250(bytes);
}

// The separator that the header line uses more: ";" unless there are more commas.
QChar detectSeparator(const QString& text)
{
    int semicolons = 0, commas = 0;
    // Only the first line counts, and separators inside quotes are ignored. "Příjmení,Jméno;Třída"
    // has one of each, and a tie gives ";".
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (quoted) continue;
        if (c == QLatin1Char('\n')) break;
        if (c == QLatin1Char(';')) ++semicolons;
        if (c == QLatin1Char(',')) ++commas;
    }
    return commas > semicolons ? QLatin1Char(',') : QLatin1Char(';');
}

struct Record {
    // The 1-based line on which the record starts, used in the messages about repeated rows.
    int line = 1;
    QStringList fields;
    bool quoteLeftOpen = false;
};

// The records of CSV text, one a line; a line of empty fields is no record. A quote still open at the end of its
// line spoils that record only: a class list holds no field of several lines, and a quote left open by mistake
// would otherwise swallow the rows after it into one field.
std::vector<Record> splitRecords(const QString& text, QChar separator)
{
    std::vector<Record> records;
    Record record;
    QString field;
    bool quoted = false;
    int line = 1;
    // Fields are trimmed as they end.
    const auto endField = [&] {
        record.fields << field.trimmed();
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        // A record of empty fields is dropped, unless its quote was left open, so that the problem
        // is still reported.
        if (!record.fields.join(QString()).isEmpty() || record.quoteLeftOpen) records.push_back(record);
        // line has already been advanced past the newline, so the next record carries the number
        // of the line it starts on.
        record = {line, {}, false};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) ++line;
        // A newline inside quotes ends the record instead of continuing the field, and the record
        // is flagged.
        if (quoted && c == QLatin1Char('\n')) {
            quoted = false;
            record.quoteLeftOpen = true;
            endRecord();
        } else if (quoted) {
            // Inside quotes, a doubled quote gives one quote.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else if (c != QLatin1Char('\r'))
                field += c;
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endRecord();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // Ends the last record, which has no newline after it; an empty final line gives an empty
    // record, which is dropped.
    endRecord();
    return records;
}

QString pupilKey(const QString& prijmeni, const QString& jmeno, const QDate& born)
{
    // Upper-cased name, first name and ISO birth date, joined by QChar(0x1F), so that "AB"+"C" and
    // "A"+"BC" do not meet.
    return localeUpper(prijmeni.trimmed()) + QChar(0x1F) + localeUpper(jmeno.trimmed()) + QChar(0x1F) + isoDate(born);
}

// A pupil without a birth date is known by his name and class, the class in any of its spellings.
QString pupilInClassKey(const QString& prijmeni, const QString& jmeno, const QString& trida)
{
    // classKey makes "5.A", "5 a" and "V. A" give the same key.
    return localeUpper(prijmeni.trimmed()) + QChar(0x1F) + localeUpper(jmeno.trimmed()) + QChar(0x1F) + classKey(trida);
}

} // namespace

namespace {

// The date the text writes, whatever its year.
QDate writtenDate(const QString& text)
{
    // Day.month.year with a four-digit year and optional spaces after the dots, or ISO; anything
    // else is read in the locale's short format.
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.\\s*(\\d{1,2})\\.\\s*(\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (const QRegularExpressionMatch day = dotted.match(text); day.hasMatch())
        return QDate(day.captured(3).toInt(), day.captured(2).toInt(), day.captured(1).toInt());
    if (const QRegularExpressionMatch isoDay = iso.match(text); isoDay.hasMatch())
        return QDate(isoDay.captured(1).toInt(), isoDay.captured(2).toInt(), isoDay.captured(3).toInt());
    return QLocale().toDate(text, shortDateFormat());
}

} // namespace

QDate classListDate(const QString& text)
{
    const QDate date = writtenDate(text.trimmed());
    // A year of two digits read as four ("15.3.14" as the year 14) or a day yet to come is no birth date.
    return date.isValid() && date.year() >= 1900 && date <= today() ? date : QDate();
}

QString classListDateProblem(const QString& text)
{
    static const QRegularExpression shortYear(QStringLiteral("^(\\d{1,2})\\.\\s*(\\d{1,2})\\.\\s*(\\d{2})$"));
    const QString t = text.trimmed();
    // A readable date has no problem; otherwise the messages are tried in order: a two-digit year,
    // a day yet to come, a year before 1900, and lastly text that cannot be read.
    if (classListDate(t).isValid()) return {};
    const QString problem = QStringLiteral("datum narození \"%1\" ").arg(t);
    // "15.3.14" gets the hint "15.3.2014".
    if (const QRegularExpressionMatch m = shortYear.match(t); m.hasMatch())
        return problem + QStringLiteral("má rok jen dvěma číslicemi: napište rok celý, např. %1.%2.20%3")
                             .arg(m.captured(1), m.captured(2), m.captured(3));
    const QDate date = writtenDate(t);
    if (date.isValid() && date > today()) return problem + QStringLiteral("je až v budoucnosti");
    if (date.isValid()) return problem + QStringLiteral("je před rokem 1900");
    return problem + QStringLiteral("nelze převést: čeká se den, měsíc a celý rok, např. 15.3.2014 nebo 2014-03-15");
}

ClassList parseClassList(const QByteArray& bytes)
{
    refuseWhatIsNoCsv(bytes);
    ClassList list;
    const QString text = decode(bytes, list.encoding);
    list.separator = detectSeparator(text);
    const std::vector<Record> records = splitRecords(text, list.separator);

    // -1 marks a column the header does not have.
    int index[ColumnCount];
    std::fill(std::begin(index), std::end(index), -1);
    // An empty file gives an empty header, so every required column is reported missing.
    const QStringList header = records.empty() ? QStringList() : records.front().fields;
    for (int i = 0; i < header.size(); ++i)
        for (int c = 0; c < ColumnCount; ++c)
            for (const char* key : kColumns[c].keys)
                if (index[c] < 0 && headerKey(header[i]) == QLatin1String(key)) index[c] = i;
    QStringList missing;
    for (const Column c : {Prijmeni, Jmeno})
        if (index[c] < 0) missing << QString::fromUtf8(kColumns[c].shown);
    // Either column is enough to recognise a pupil, so only the lack of both is an error.
    if (index[Trida] < 0 && index[DatumNarozeni] < 0)
        missing << QStringLiteral("Třída nebo Datum narození (podle jednoho z nich se žák pozná)");
    if (!missing.isEmpty())
        throw AppError(
            QStringLiteral("Ve třídním seznamu chybí sloupce: %1. ").arg(missing.join(QStringLiteral(", "))) +
            classListColumnsText());
    list.hasBirthDates = index[DatumNarozeni] >= 0;

    // Record 0 is the header; every later record becomes a row, which planImport checks.
    for (size_t r = 1; r < records.size(); ++r) {
        // value() gives "" for a record shorter than the header.
        const auto field = [&](Column c) { return index[c] < 0 ? QString() : records[r].fields.value(index[c]); };
        ImportRow row;
        row.line = records[r].line;
        row.prijmeni = field(Prijmeni);
        row.jmeno = field(Jmeno);
        row.trida = field(Trida);
        row.datumNarozeni = field(DatumNarozeni);
        row.bydliste = field(Bydliste);
        row.email = field(Email);
        row.born = classListDate(row.datumNarozeni);
        row.quoteLeftOpen = records[r].quoteLeftOpen;
        list.rows.push_back(row);
    }
    return list;
}

QString classListColumnsText()
{
    return QStringLiteral(
        "První řádek souboru nese názvy sloupců. Nutné jsou Příjmení a Jméno (také „Křestní "
        "jméno“) a k nim Třída nebo Datum narození (také „Datum nar.“, „Narozen“); nepovinné jsou "
        "Bydliště (také „Adresa“) a E-mail (také „Email“). Na velikosti písmen a diakritice nezáleží, "
        "ostatní sloupce se nečtou.");
}

ClassList readClassList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, file.errorString()));
    // Too large a file is refused before readAll.
    if (file.size() > kLargestClassList)
        throw FileError(QStringLiteral("Soubor \"%1\" je na třídní seznam příliš velký (nejvýše 10 MB).").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Chyba čtení souboru \"%1\": %2").arg(path, file.errorString()));
    return parseClassList(bytes);
}

void planImport(ClassList& list)
{
    struct Recorded {
        int32_t idOsoby;
        QString trida, bydliste, email;
        QDate born;
    };
    // Only pupils with a valid birth date go into byBirth; byClass holds every pupil, so those
    // without a date can be found there.
    QMultiHash<QString, Recorded> byBirth; // pupils with a birth date, by name and date
    QMultiHash<QString, Recorded> byClass; // every pupil, by name and class
    Query q;
    q.setSql({QStringLiteral("SELECT ID_Osoby, Prijmeni, Jmeno, Datum_Naroz, Trida, Bydliste, Email FROM zakaznici")});
    q.open();
    // The query's rows are visited from 1 to recordCount through moveTo.
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        const Recorded pupil{q.integer(QStringLiteral("ID_Osoby")), q.text(QStringLiteral("Trida")),
                             q.text(QStringLiteral("Bydliste")), q.text(QStringLiteral("Email")),
                             fromIsoDate(q.value(QStringLiteral("Datum_Naroz")).toString())};
        const QString prijmeni = q.text(QStringLiteral("Prijmeni"));
        const QString jmeno = q.text(QStringLiteral("Jmeno"));
        if (pupil.born.isValid()) byBirth.insert(pupilKey(prijmeni, jmeno, pupil.born), pupil);
        byClass.insert(pupilInClassKey(prijmeni, jmeno, pupil.trida), pupil);
    }

    QHash<QString, int> firstLine;
    for (ImportRow& row : list.rows) {
        // Every planned field is reset first, so planning the same list twice, as applyImport
        // does, gives the same result.
        row.action = ImportRow::Action::Skip;
        row.idOsoby = 0;
        row.byClass = false;
        row.newTrida = row.trida;
        row.newBydliste = row.bydliste;
        row.newEmail = row.email;
        row.newBorn = row.born;
        // The checks run in this order, so each row gets the first reason that applies.
        if (row.quoteLeftOpen) {
            row.reason = QStringLiteral("uvozovky otevřené v řádku nejsou uzavřeny");
            continue;
        }
        if (row.prijmeni.isEmpty()) {
            row.reason = QStringLiteral("chybí příjmení");
            continue;
        }
        QList<Recorded> matches;
        QString key;
        if (!row.datumNarozeni.isEmpty()) {
            // A date that is present but cannot be read skips the row even when its class could
            // identify the pupil.
            if (!row.born.isValid()) {
                row.reason = classListDateProblem(row.datumNarozeni);
                continue;
            }
            key = pupilKey(row.prijmeni, row.jmeno, row.born);
            matches = byBirth.values(key);
            // One recorded without a birth date (imported from a list without them) gets it.
            if (matches.isEmpty() && !row.trida.isEmpty())
                for (const Recorded& pupil : byClass.values(pupilInClassKey(row.prijmeni, row.jmeno, row.trida)))
                    if (!pupil.born.isValid()) matches << pupil;
        } else if (row.trida.isEmpty()) {
            row.reason = QStringLiteral("chybí datum narození i třída, podle kterých se žák pozná");
            continue;
        } else {
            row.byClass = true;
            key = pupilInClassKey(row.prijmeni, row.jmeno, row.trida);
            matches = byClass.values(key);
        }
        // A second row with the same key is skipped as a repeat of the first. The first row takes
        // the key even when it is then skipped as ambiguous. Keys by date and keys by class have
        // different forms, so they never collide.
        if (const auto earlier = firstLine.constFind(key); earlier != firstLine.cend()) {
            row.reason = QStringLiteral("opakuje řádek %1").arg(*earlier);
            continue;
        }
        firstLine.insert(key, row.line);
        if (matches.isEmpty()) {
            row.action = ImportRow::Action::New;
            row.reason.clear();
            continue;
        }
        // More than one candidate is never guessed between; the row is skipped.
        if (matches.size() > 1) {
            row.reason = row.byClass ? QStringLiteral("v evidenci je více žáků se stejným jménem v této třídě")
                                     : QStringLiteral("v evidenci je více žáků se stejným jménem a datem narození");
            continue;
        }
        // An empty field leaves what is recorded; a class in another spelling of the same class too.
        const Recorded& pupil = matches.front();
        QStringList changes;
        // An empty field keeps the stored value. A different one is listed as a change: "třída 5.A
        // → 6.A", or just "e-mail → x" when nothing was stored.
        const auto merge = [&](QString& value, const QString& stored, const QString& name) {
            if (value.isEmpty()) value = stored;
            if (value != stored)
                changes << name + (stored.isEmpty() ? QString() : QLatin1Char(' ') + stored) + QStringLiteral(" → ") +
                               value;
        };
        // Another spelling of the same class keeps the stored spelling, so it is no change.
        if (classKey(row.newTrida) == classKey(pupil.trida)) row.newTrida = pupil.trida;
        merge(row.newTrida, pupil.trida, QStringLiteral("třída"));
        merge(row.newBydliste, pupil.bydliste, QStringLiteral("bydliště"));
        merge(row.newEmail, pupil.email, QStringLiteral("e-mail"));
        // A stored birth date is never replaced: newBorn is cleared, so the update's coalesce
        // keeps it. A date is only added where none is recorded.
        if (pupil.born.isValid())
            row.newBorn = QDate();
        else if (row.newBorn.isValid())
            changes << QStringLiteral("datum narození → ") + formatDate(row.newBorn);
        // The key is set even when nothing changes, so the skip text can still say that the pupil
        // was found by class.
        row.idOsoby = pupil.idOsoby;
        if (changes.isEmpty()) {
            row.reason = QStringLiteral("údaje se shodují s evidencí");
            continue;
        }
        row.action = ImportRow::Action::Update;
        row.reason = changes.join(QStringLiteral(", "));
    }
}

QString importActionText(const ImportRow& row)
{
    const QString byClass = row.byClass ? QStringLiteral(" (podle jména a třídy)") : QString();
    switch (row.action) {
    case ImportRow::Action::New:
        return row.born.isValid() ? QStringLiteral("nový žák") : QStringLiteral("nový žák (bez data narození)");
    case ImportRow::Action::Update:
        return QStringLiteral("aktualizace") + byClass + QStringLiteral(": ") + row.reason;
    case ImportRow::Action::Skip:
        break;
    }
    // The note about name and class is added only for a skipped row that matched a pupil on
    // record.
    return QStringLiteral("přeskočen: ") + row.reason + (row.idOsoby ? byClass : QString());
}

ImportResult importCounts(const ClassList& list)
{
    ImportResult counts;
    for (const ImportRow& row : list.rows) {
        // Each comparison adds 1 or 0, so the three counts add up to the number of rows.
        counts.added += row.action == ImportRow::Action::New;
        counts.updated += row.action == ImportRow::Action::Update;
        counts.skipped += row.action == ImportRow::Action::Skip;
    }
    return counts;
}

ImportResult applyImport(const ClassList& list)
{
    // The backup is made before the transaction begins.
    makeBackup(BackupKind::BeforeImport);
    Transaction transaction;
    ClassList fresh = list;
    // The copy is planned again inside the transaction, so the writes follow the records as they
    // stand now and not when the preview was shown.
    planImport(fresh);
    Query insert;
    insert.setSql(
        {QStringLiteral("INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Bydliste, Datum_Naroz, Email, Dluhy)"),
         QStringLiteral("VALUES (:ParTrida, :ParPrijmeni, :ParJmeno, :ParBydliste, :ParDatumNaroz, :ParEmail, 0)")});
    std::vector<int32_t> added;
    Query update;
    update.setSql(
        {QStringLiteral("UPDATE zakaznici SET Trida = :ParTrida, Bydliste = :ParBydliste, Email = :ParEmail,"),
         QStringLiteral("Datum_Naroz = coalesce(:ParDatumNaroz, Datum_Naroz) WHERE ID_Osoby = :ParIdOsoby")});
    for (const ImportRow& row : fresh.rows) {
        switch (row.action) {
        case ImportRow::Action::New:
            insert.setText(QStringLiteral("ParTrida"), row.newTrida);
            insert.setText(QStringLiteral("ParPrijmeni"), row.prijmeni);
            insert.setText(QStringLiteral("ParJmeno"), row.jmeno);
            insert.setText(QStringLiteral("ParBydliste"), row.newBydliste);
            insert.setDate(QStringLiteral("ParDatumNaroz"), row.born);
            insert.setText(QStringLiteral("ParEmail"), row.newEmail);
            insert.exec();
            // Read right after each insert, so addedPupils holds the new keys in the list's order.
            eachRow(QStringLiteral("SELECT last_insert_rowid()"), {},
                    [&](const QVariantList& key) { added.push_back(static_cast<int32_t>(key[0].toLongLong())); });
            break;
        case ImportRow::Action::Update:
            update.setText(QStringLiteral("ParTrida"), row.newTrida);
            update.setText(QStringLiteral("ParBydliste"), row.newBydliste);
            update.setText(QStringLiteral("ParEmail"), row.newEmail);
            update.setDate(QStringLiteral("ParDatumNaroz"), row.newBorn);
            update.setInt(QStringLiteral("ParIdOsoby"), row.idOsoby);
            update.exec();
            break;
        case ImportRow::Action::Skip:
            break;
        }
    }
    // The counts come from the plan just written, so they match the rows inserted and updated.
    transaction.commit();
    ImportResult result = importCounts(fresh);
    result.addedPupils = std::move(added);
    return result;
}
