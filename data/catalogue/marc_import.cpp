#include "data/catalogue/marc_import.h"

#include "data/base/errors.h"
#include "data/base/isbn.h"
#include "data/base/status_words.h"
#include "data/catalogue/marc_record.h"
#include "data/db/database.h"
#include "data/db/engine.h"
#include "data/db/query.h"
#include "data/library/backups.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

constexpr int kChunk = 1 << 20; // bytes of MARCXML fed at once, and the step of the progress
const QString kStopped = QStringLiteral("Čtení souboru bylo přerušeno.");

// How a code is compared: upper-cased, without leading zeros ("0457" and "457" are one code).
QString codeKey(const QString& code)
{
    QString key = code.trimmed().toUpper();
    while (key.startsWith(QLatin1Char('0')))
        key.remove(0, 1);
    return key;
}

// Two texts as one key, each compared as a search compares it (upper-cased, diacritics kept).
QString pairKey(const QString& first, const QString& second)
{
    return localeUpper(first.trimmed()) + QChar(0x1F) + localeUpper(second.trimmed());
}

// The rows of one record: a row for each copy, or one row.
void addRecord(MarcFile& file, const MarcRecord& record)
{
    const int number = ++file.records;
    const CatalogueMedium medium = mediumFromMarc(record);
    QStringList codes = copyCodes(record);
    if (codes.isEmpty()) codes << QString();
    for (const QString& code : codes)
        file.rows.push_back({number, medium, code, {}});
}

void addUnreadable(MarcFile& file, const QString& why)
{
    MarcImportRow row;
    row.record = ++file.records;
    row.unreadable = why;
    file.rows.push_back(row);
}

void noteCharset(MarcFile& file, MarcCharset charset)
{
    const QString name = charset == MarcCharset::Marc8 ? QStringLiteral("MARC-8") : QStringLiteral("UTF-8");
    if (file.charsets.isEmpty())
        file.charsets = name;
    else if (!file.charsets.contains(name))
        file.charsets = QStringLiteral("UTF-8 a MARC-8");
}

void readIso2709(QFile& f, MarcFile& file, const MarcProgress& progress)
{
    file.format = QStringLiteral("ISO 2709");
    const qint64 size = f.size();
    const uchar* mapped = f.map(0, size);
    if (!mapped) throw FileError(QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(f.fileName(), f.errorString()));
    const char* bytes = reinterpret_cast<const char*>(mapped);
    Iso2709Reader reader;
    qint64 at = 0;
    qint64 reported = 0;
    while (at < size) {
        // Line ends or blanks that some systems put between records are no record.
        if (bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == ' ' || bytes[at] == '\x1A') {
            ++at;
            continue;
        }
        MarcRecord record;
        MarcCharset charset = MarcCharset::Utf8;
        QString why;
        const qsizetype length = reader.read(bytes + at, size - at, record, charset, why);
        if (length > 0) {
            noteCharset(file, charset);
            addRecord(file, record);
            at += length;
        } else if (why == kMarcCutShort) {
            file.damage = QStringLiteral("Soubor končí uprostřed %1. záznamu (je zkrácený).").arg(file.records + 1);
            break;
        } else {
            // The next record begins after the end of this one.
            addUnreadable(file, why);
            const char* end = static_cast<const char*>(memchr(bytes + at, 0x1D, static_cast<size_t>(size - at)));
            if (!end) break;
            at = end - bytes + 1;
        }
        if (progress && at - reported >= kChunk) {
            reported = at;
            if (!progress(at, size)) throw AppError(kStopped);
        }
    }
    f.unmap(const_cast<uchar*>(mapped));
}

void readMarcXml(QFile& f, MarcFile& file, const MarcProgress& progress)
{
    file.format = QStringLiteral("MARCXML");
    file.charsets = QStringLiteral("UTF-8");
    MarcXmlReader reader([&](MarcRecord&& record) { addRecord(file, record); });
    const qint64 size = f.size();
    QByteArray chunk;
    for (qint64 at = 0;;) {
        chunk = f.read(kChunk);
        if (f.error() != QFileDevice::NoError)
            throw FileError(QStringLiteral("Chyba čtení souboru \"%1\": %2").arg(f.fileName(), f.errorString()));
        at += chunk.size();
        const bool last = chunk.isEmpty() || at >= size;
        if (!reader.feed(chunk.constData(), static_cast<int>(chunk.size()), last)) {
            file.damage =
                QStringLiteral("Soubor je poškozený za %1. záznamem: %2.").arg(file.records).arg(reader.error());
            break;
        }
        if (last) break;
        if (progress && !progress(at, size)) throw AppError(kStopped);
    }
}

} // namespace

MarcFile readMarcFile(const QString& path, const MarcProgress& progress)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, f.errorString()));
    const QByteArray start = f.peek(64).trimmed();
    const bool xml = start.startsWith('<') || start.startsWith("\xEF\xBB\xBF");
    const bool iso =
        start.size() >= 5 && std::all_of(start.begin(), start.begin() + 5, [](char c) { return c >= '0' && c <= '9'; });
    const QString notMarc = QStringLiteral("Soubor \"%1\" není katalog ve formátu MARC (ISO 2709 ani MARCXML).")
                                .arg(QFileInfo(path).fileName());
    if (!xml && !iso) throw AppError(notMarc);
    MarcFile file;
    if (xml)
        readMarcXml(f, file, progress);
    else
        readIso2709(f, file, progress);
    const bool anyRead =
        std::any_of(file.rows.begin(), file.rows.end(), [](const MarcImportRow& r) { return r.unreadable.isEmpty(); });
    if (!anyRead && !file.damage.isEmpty())
        throw AppError(QStringLiteral("Soubor \"%1\" nelze číst jako katalog MARC: %2")
                           .arg(QFileInfo(path).fileName(), file.damage));
    if (!anyRead) throw AppError(notMarc);
    if (progress) progress(f.size(), f.size());
    return file;
}

void planMarcImport(MarcFile& file)
{
    // The media recorded now: by code; by ISBN and title, or, those without an ISBN, by title and author (as
    // media typed by hand are); all of them by title and author for a record without an ISBN. The pupils' codes,
    // which a medium cannot take.
    QHash<QString, int> byCode;
    QHash<QString, int> byIsbnTitle;
    QHash<QString, int> byTitleAuthor;
    QHash<QString, int> withoutIsbnByTitleAuthor;
    QSet<QString> pupilCodes;
    eachRawRow(QStringLiteral("SELECT ID_Media, Nazev, Autor, ISBN, Kod FROM media"), {}, [&](const RawRow& r) {
        const int id = static_cast<int>(r.integer(0));
        const QString nazev = QString::fromUtf8(r.text(1));
        const QString titleAuthor = pairKey(nazev, QString::fromUtf8(r.text(2)));
        const QString isbn = isbn13Of(QString::fromUtf8(r.text(3)));
        const QString kod = QString::fromUtf8(r.text(4));
        if (!kod.isEmpty()) byCode.insert(codeKey(kod), id);
        if (!isbn.isEmpty())
            byIsbnTitle.insert(pairKey(isbn, nazev), id);
        else
            withoutIsbnByTitleAuthor.insert(titleAuthor, id);
        byTitleAuthor.insert(titleAuthor, id);
    });
    eachRawRow(QStringLiteral("SELECT Kod FROM zakaznici WHERE Kod IS NOT NULL"), {},
               [&](const RawRow& r) { pupilCodes.insert(codeKey(QString::fromUtf8(r.text(0)))); });

    QHash<QString, int> codeInFile; // the record that had the code first
    for (MarcImportRow& row : file.rows) {
        row.action = MarcImportRow::Action::Skip;
        row.kod.clear();
        row.reason.clear();
        if (!row.unreadable.isEmpty()) {
            row.reason = QStringLiteral("záznam nelze přečíst (%1)").arg(row.unreadable);
            continue;
        }
        if (row.medium.nazev.isEmpty()) {
            row.reason = QStringLiteral("záznam nemá název (245 $a)");
            continue;
        }
        const QString key = codeKey(row.recordCode);
        if (!key.isEmpty()) {
            if (const auto earlier = codeInFile.constFind(key); earlier != codeInFile.cend()) {
                row.reason = QStringLiteral("kód %1 má už %2. záznam souboru").arg(row.recordCode).arg(*earlier);
                continue;
            }
            codeInFile.insert(key, row.record);
            if (const auto there = byCode.constFind(key); there != byCode.cend()) {
                row.action = MarcImportRow::Action::Present;
                row.reason = QStringLiteral("kód %1 (médium č. %2)").arg(row.recordCode).arg(*there);
                continue;
            }
        }
        const CatalogueMedium& m = row.medium;
        const QString titleAuthor = pairKey(m.nazev, m.autor);
        if (!m.isbn.isEmpty()) {
            if (const auto there = byIsbnTitle.constFind(pairKey(m.isbn, m.nazev)); there != byIsbnTitle.cend()) {
                row.action = MarcImportRow::Action::Present;
                row.reason = QStringLiteral("stejné ISBN a název (médium č. %1)").arg(*there);
                continue;
            }
        }
        const QHash<QString, int>& byName = m.isbn.isEmpty() ? byTitleAuthor : withoutIsbnByTitleAuthor;
        if (const auto there = byName.constFind(titleAuthor); there != byName.cend()) {
            row.action = MarcImportRow::Action::Present;
            row.reason = QStringLiteral("stejný název a autor (médium č. %1)").arg(*there);
            continue;
        }
        row.action = MarcImportRow::Action::New;
        QStringList notes;
        if (pupilCodes.contains(key))
            notes << QStringLiteral("kód %1 má žák, médium dostane výchozí kód").arg(row.recordCode);
        else
            row.kod = row.recordCode;
        if (row.medium.cena.isEmpty()) notes << QStringLiteral("bez ceny v Kč, uloží se 0");
        row.reason = notes.join(QStringLiteral("; "));
    }
}

QString marcImportActionText(const MarcImportRow& row)
{
    switch (row.action) {
    case MarcImportRow::Action::New:
        return QStringLiteral("nové médium") +
               (row.reason.isEmpty() ? QString() : QStringLiteral(" (") + row.reason + QLatin1Char(')'));
    case MarcImportRow::Action::Present:
        return QStringLiteral("už je v evidenci: ") + row.reason;
    case MarcImportRow::Action::Skip:
        break;
    }
    return QStringLiteral("přeskočeno: ") + row.reason;
}

MarcImportCounts marcImportCounts(const MarcFile& file)
{
    MarcImportCounts counts;
    for (const MarcImportRow& row : file.rows) {
        counts.added += row.action == MarcImportRow::Action::New;
        counts.present += row.action == MarcImportRow::Action::Present;
        counts.skipped += row.action == MarcImportRow::Action::Skip;
    }
    return counts;
}

MarcImportCounts applyMarcImport(const MarcFile& file, const MarcProgress& progress)
{
    makeBackup(BackupKind::BeforeImport);
    Transaction transaction;
    MarcFile fresh = file;
    planMarcImport(fresh);
    // One statement prepared once: the library's triggers on media make each preparing costly.
    Statement insert("INSERT INTO media (Nazev, Autor, Druh, Zanr, Vydal, Cena, Stav, ISBN, Kod)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {});
    const auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    const int64_t total = static_cast<int64_t>(fresh.rows.size());
    int64_t done = 0;
    for (const MarcImportRow& row : fresh.rows) {
        ++done;
        if (progress && done % 500 == 0 && !progress(done, total)) {
            transaction.rollback();
            throw AppError(QStringLiteral("Import byl přerušen; databáze zůstala beze změny."));
        }
        if (row.action != MarcImportRow::Action::New) continue;
        const CatalogueMedium& m = row.medium;
        insert.rebind({m.nazev, m.autor, m.druh, m.zanr, m.vydal, m.cena.isEmpty() ? QStringLiteral("0") : m.cena,
                       stav::Nepujceno, orNull(m.isbn), orNull(row.kod)});
        while (insert.step()) {
        }
    }
    transaction.commit();
    if (progress) progress(total, total);
    return marcImportCounts(fresh);
}
