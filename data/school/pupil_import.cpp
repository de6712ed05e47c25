#include "data/school/pupil_import.h"

#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/db/database.h"
#include "data/db/query.h"
#include "data/library/backups.h"
#include "data/library/settings_files.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace {

constexpr qint64 kLargestClassList = 10 * 1024 * 1024;

enum Column { Prijmeni, Jmeno, Trida, DatumNarozeni, Bydliste, Email, ColumnCount };

struct ColumnName {
    const char* key;   // the header as compared
    const char* shown; // as the user writes it
    bool required;
};
constexpr ColumnName kColumns[ColumnCount] = {
    {"prijmeni", "Příjmení", true},  {"jmeno", "Jméno", true},
    {"trida", "Třída", false},       {"datumnarozeni", "Datum narození", true},
    {"bydliste", "Bydliště", false}, {"email", "E-mail", false},
};

// A column name without diacritics, case, spaces and punctuation: "Datum narození" is "datumnarozeni".
QString headerKey(const QString& name)
{
    QString key;
    for (const QChar c : name.normalized(QString::NormalizationForm_D))
        if (c.isLetterOrNumber()) key += c.toLower();
    return key;
}

// UTF-8 when the bytes are valid UTF-8 (a byte order mark dropped), Windows-1250 otherwise.
QString decode(const QByteArray& bytes, QString& encoding)
{
    encoding = QStringLiteral("UTF-8");
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    encoding = QStringLiteral("Windows-1250");
    return fromWindows1250(bytes);
}

// The separator that the header line uses more: ";" unless there are more commas.
QChar detectSeparator(const QString& text)
{
    int semicolons = 0, commas = 0;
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
    int line = 1;
    QStringList fields;
};

// The records of CSV text; a line end inside quotes becomes a space, and a line of empty fields is no record.
std::vector<Record> splitRecords(const QString& text, QChar separator)
{
    std::vector<Record> records;
    Record record;
    QString field;
    bool quoted = false;
    int line = 1;
    const auto endField = [&] {
        record.fields << field.trimmed();
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        if (!record.fields.join(QString()).isEmpty()) records.push_back(record);
        record = {line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) ++line;
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else if (c != QLatin1Char('\r'))
                field += c == QLatin1Char('\n') ? QLatin1Char(' ') : c;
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
    endRecord();
    return records;
}

QString pupilKey(const QString& prijmeni, const QString& jmeno, const QDate& born)
{
    return localeUpper(prijmeni.trimmed()) + QChar(0x1F) + localeUpper(jmeno.trimmed()) + QChar(0x1F) + isoDate(born);
}

} // namespace

QDate classListDate(const QString& text)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.\\s*(\\d{1,2})\\.\\s*(\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QString t = text.trimmed();
    QDate date;
    if (const QRegularExpressionMatch day = dotted.match(t); day.hasMatch())
        date = QDate(day.captured(3).toInt(), day.captured(2).toInt(), day.captured(1).toInt());
    else if (const QRegularExpressionMatch isoDay = iso.match(t); isoDay.hasMatch())
        date = QDate(isoDay.captured(1).toInt(), isoDay.captured(2).toInt(), isoDay.captured(3).toInt());
    else
        date = QLocale().toDate(t, shortDateFormat());
    // A year of two digits read as four ("15.3.14" as the year 14) or a day yet to come is no birth date.
    return date.isValid() && date.year() >= 1900 && date <= today() ? date : QDate();
}

ClassList parseClassList(const QByteArray& bytes)
{
    ClassList list;
    const QString text = decode(bytes, list.encoding);
    list.separator = detectSeparator(text);
    const std::vector<Record> records = splitRecords(text, list.separator);

    int index[ColumnCount];
    std::fill(std::begin(index), std::end(index), -1);
    const QStringList header = records.empty() ? QStringList() : records.front().fields;
    for (int i = 0; i < header.size(); ++i)
        for (int c = 0; c < ColumnCount; ++c)
            if (index[c] < 0 && headerKey(header[i]) == QLatin1String(kColumns[c].key)) index[c] = i;
    QStringList missing;
    for (int c = 0; c < ColumnCount; ++c)
        if (kColumns[c].required && index[c] < 0) missing << QString::fromUtf8(kColumns[c].shown);
    if (!missing.isEmpty())
        throw AppError(QStringLiteral("Ve třídním seznamu chybí sloupce: %1. První řádek souboru musí nést názvy "
                                      "sloupců (Příjmení, Jméno, Třída, Datum narození, Bydliště, E-mail).")
                           .arg(missing.join(QStringLiteral(", "))));

    for (size_t r = 1; r < records.size(); ++r) {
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
        list.rows.push_back(row);
    }
    return list;
}

ClassList readClassList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, file.errorString()));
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
    };
    QMultiHash<QString, Recorded> recorded;
    Query q;
    q.setSql({QStringLiteral("SELECT ID_Osoby, Prijmeni, Jmeno, Datum_Naroz, Trida, Bydliste, Email FROM zakaznici")});
    q.open();
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        const QDate born = fromIsoDate(q.value(QStringLiteral("Datum_Naroz")).toString());
        if (!born.isValid()) continue;
        recorded.insert(pupilKey(q.text(QStringLiteral("Prijmeni")), q.text(QStringLiteral("Jmeno")), born),
                        {q.integer(QStringLiteral("ID_Osoby")), q.text(QStringLiteral("Trida")),
                         q.text(QStringLiteral("Bydliste")), q.text(QStringLiteral("Email"))});
    }

    QHash<QString, int> firstLine;
    for (ImportRow& row : list.rows) {
        row.action = ImportRow::Action::Skip;
        row.idOsoby = 0;
        row.newTrida = row.trida;
        row.newBydliste = row.bydliste;
        row.newEmail = row.email;
        if (row.prijmeni.isEmpty()) {
            row.reason = QStringLiteral("chybí příjmení");
            continue;
        }
        if (row.datumNarozeni.isEmpty()) {
            row.reason = QStringLiteral("chybí datum narození");
            continue;
        }
        if (!row.born.isValid()) {
            row.reason = QStringLiteral("datum narození \"%1\" nelze převést").arg(row.datumNarozeni);
            continue;
        }
        const QString key = pupilKey(row.prijmeni, row.jmeno, row.born);
        if (const auto earlier = firstLine.constFind(key); earlier != firstLine.cend()) {
            row.reason = QStringLiteral("opakuje řádek %1").arg(*earlier);
            continue;
        }
        firstLine.insert(key, row.line);
        const QList<Recorded> matches = recorded.values(key);
        if (matches.isEmpty()) {
            row.action = ImportRow::Action::New;
            row.reason.clear();
            continue;
        }
        if (matches.size() > 1) {
            row.reason = QStringLiteral("v evidenci je více žáků se stejným jménem a datem narození");
            continue;
        }
        // An empty field leaves what is recorded.
        const Recorded& pupil = matches.front();
        QStringList changes;
        const auto merge = [&](QString& value, const QString& stored, const QString& name) {
            if (value.isEmpty()) value = stored;
            if (value != stored)
                changes << name + (stored.isEmpty() ? QString() : QLatin1Char(' ') + stored) + QStringLiteral(" → ") +
                               value;
        };
        merge(row.newTrida, pupil.trida, QStringLiteral("třída"));
        merge(row.newBydliste, pupil.bydliste, QStringLiteral("bydliště"));
        merge(row.newEmail, pupil.email, QStringLiteral("e-mail"));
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
    switch (row.action) {
    case ImportRow::Action::New:
        return QStringLiteral("nový žák");
    case ImportRow::Action::Update:
        return QStringLiteral("aktualizace: ") + row.reason;
    case ImportRow::Action::Skip:
        break;
    }
    return QStringLiteral("přeskočen: ") + row.reason;
}

ImportResult importCounts(const ClassList& list)
{
    ImportResult counts;
    for (const ImportRow& row : list.rows) {
        counts.added += row.action == ImportRow::Action::New;
        counts.updated += row.action == ImportRow::Action::Update;
        counts.skipped += row.action == ImportRow::Action::Skip;
    }
    return counts;
}

ImportResult applyImport(const ClassList& list)
{
    makeBackup(BackupKind::BeforeImport);
    Transaction transaction;
    ClassList fresh = list;
    planImport(fresh);
    Query insert;
    insert.setSql(
        {QStringLiteral("INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Bydliste, Datum_Naroz, Email, Dluhy)"),
         QStringLiteral("VALUES (:ParTrida, :ParPrijmeni, :ParJmeno, :ParBydliste, :ParDatumNaroz, :ParEmail, 0)")});
    std::vector<int32_t> added;
    Query update;
    update.setSql({QStringLiteral("UPDATE zakaznici SET Trida = :ParTrida, Bydliste = :ParBydliste, Email = :ParEmail"),
                   QStringLiteral("WHERE ID_Osoby = :ParIdOsoby")});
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
            eachRow(QStringLiteral("SELECT last_insert_rowid()"), {},
                    [&](const QVariantList& key) { added.push_back(static_cast<int32_t>(key[0].toLongLong())); });
            break;
        case ImportRow::Action::Update:
            update.setText(QStringLiteral("ParTrida"), row.newTrida);
            update.setText(QStringLiteral("ParBydliste"), row.newBydliste);
            update.setText(QStringLiteral("ParEmail"), row.newEmail);
            update.setInt(QStringLiteral("ParIdOsoby"), row.idOsoby);
            update.exec();
            break;
        case ImportRow::Action::Skip:
            break;
        }
    }
    transaction.commit();
    ImportResult result = importCounts(fresh);
    result.addedPupils = std::move(added);
    return result;
}
