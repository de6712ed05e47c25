/*
 * Reads a MARC file, ISO 2709 or MARCXML, into rows, plans what importing each row would do
 * against the media and pupils in the database, and inserts the chosen media in one transaction.
 * readMarcFile tells the format from the first bytes. It gives each record one row per copy code,
 * or one row without a code. For ISO 2709 records whose character set is in doubt, it keeps trial
 * readings in several sets so one can be chosen and the file read again. planMarcImport sets each
 * row's action and reason and can be run again. applyMarcImport refuses while a set is awaited,
 * backs up, replans a copy and inserts each row that saved() accepts.
 */
#include "data/catalogue/marc_import.h"

#include "data/base/dates.h"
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
#include <QScopeGuard>
#include <QSet>

namespace {

// 1 MiB; reading ISO 2709 reports progress each time it has moved at least this far since the last
// report.
constexpr int kChunk = 1 << 20; // bytes of MARCXML fed at once, and the step of the progress
const QString kStopped = QStringLiteral("Čtení souboru bylo přerušeno.");

// How a code is compared: upper-cased, without leading zeros ("0457" and "457" are one code).
QString codeKey(const QString& code)
{
    // " 0457 " gives "457"; a code of only zeros gives an empty key and is then treated as no
    // code.
    QString key = code.trimmed().toUpper();
    while (key.startsWith(QLatin1Char('0')))
        key.remove(0, 1);
    return key;
}

// Two texts as one key, each compared as a search compares it (upper-cased, diacritics kept).
QString pairKey(const QString& first, const QString& second)
{
    // The 0x1F between the two keeps "AB" + "C" apart from "A" + "BC".
    return localeUpper(first.trimmed()) + QChar(0x1F) + localeUpper(second.trimmed());
}

// The rows of one record: a row for each copy, or one row.
void addRecord(MarcFile& file, const MarcRecord& record)
{
    // Every row of one record shares its number and medium: a record with copy codes A and B gives
    // two rows, recordCode A and B.
    const int number = ++file.records;
    MarcImportRow row;
    row.record = number;
    row.medium = mediumFromMarc(record);
    row.marc = marcFormatOf(record);
    QStringList codes = copyCodes(record);
    if (codes.isEmpty()) codes << QString();
    for (const QString& code : codes) {
        row.recordCode = code;
        file.rows.push_back(row);
    }
}

void addUnreadable(MarcFile& file, const QString& why)
{
    MarcImportRow row;
    // An unreadable record still takes a number, so numbers keep matching the records' places in
    // the file.
    row.record = ++file.records;
    row.unreadable = why;
    file.rows.push_back(row);
}

void noteCharset(MarcFile& file, MarcCharset charset)
{
    // Once records in two different sets have been seen, the file is labelled as holding both.
    const QString name = marcCharsetName(charset);
    if (file.charsets.isEmpty())
        file.charsets = name;
    else if (!file.charsets.contains(name))
        file.charsets = QStringLiteral("UTF-8 a MARC-8");
}

// How many of the records in doubt to show in the choice of a set.
constexpr size_t kSampleRecords = 3;

// The sets a file in doubt may be in, the one its leaders claim last; each with how many of the records in doubt
// (where each begins, and its length) do not read in it, and how the first of them read.
std::vector<MarcCharsetReading> charsetReadings(const char* bytes, qint64 size,
                                                const std::vector<std::pair<qint64, qint64>>& doubtful)
{
    // The claim is taken from leader byte 9 of the first record in doubt ('a' means Unicode in
    // MARC 21). The claimed set is tried last, so std::min_element, which returns the first of
    // equal minima, prefers the other sets on a tie.
    const MarcCharset claimed = bytes[doubtful.front().first + 9] == 'a' ? MarcCharset::Utf8 : MarcCharset::Marc8;
    const MarcCharset other = claimed == MarcCharset::Utf8 ? MarcCharset::Marc8 : MarcCharset::Utf8;
    std::vector<MarcCharsetReading> readings;
    Iso2709Reader reader;
    for (const MarcCharset charset : {MarcCharset::Windows1250, MarcCharset::Iso88592, other, claimed}) {
        MarcCharsetReading r{charset, {}, 0};
        // Counts the records in doubt that do not read as text in this set.
        for (const auto& [at, length] : doubtful)
            r.unreadable += reader.reading(bytes + at, length, charset) == TextReading::NotText;
        // Up to three sample lines, "název / autor" or the title alone, or "(nelze přečíst)" when
        // the record cannot be read in this set.
        for (size_t i = 0; i < doubtful.size() && i < kSampleRecords; ++i) {
            const qint64 at = doubtful[i].first;
            MarcRecord record;
            QString why;
            const bool readable = reader.read(bytes + at, size - at, record, why, charset).length > 0;
            const CatalogueMedium m = readable ? mediumFromMarc(record) : CatalogueMedium();
            r.titles << (!readable           ? QStringLiteral("(nelze přečíst)")
                         : m.autor.isEmpty() ? m.nazev
                                             : m.nazev + QStringLiteral(" / ") + m.autor);
        }
        readings.push_back(std::move(r));
    }
    return readings;
}

// Reads the records one after another, in the set given or as each says, and notes where the records in doubt
// begin.
void readIso2709(const char* bytes, qint64 size, MarcFile& file, const MarcProgress& progress,
                 std::optional<MarcCharset> charset, std::vector<std::pair<qint64, qint64>>& doubtful)
{
    file.format = QStringLiteral("ISO 2709");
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
        QString why;
        const Iso2709Reader::Read got = reader.read(bytes + at, size - at, record, why, charset);
        // A record that reads moves the position past its length; one in doubt is noted with its
        // start and length for charsetReadings.
        if (got.length > 0) {
            if (got.doubtful) doubtful.emplace_back(at, got.length);
            noteCharset(file, got.charset);
            addRecord(file, record);
            at += got.length;
        } else if (why == kMarcCutShort) {
            file.damage = QStringLiteral("Soubor končí uprostřed %1. záznamu (je zkrácený).").arg(file.records + 1);
            break;
        } else {
            // The next record begins after the end of this one.
            addUnreadable(file, QStringLiteral("%1; záznam začíná na bajtu %2 souboru").arg(why).arg(at));
            // 0x1D is the ISO 2709 record terminator. With none left, the rest of the file is not
            // read.
            const char* end = static_cast<const char*>(memchr(bytes + at, 0x1D, static_cast<size_t>(size - at)));
            if (!end) break;
            if (got.doubtful) doubtful.emplace_back(at, end - bytes + 1 - at);
            at = end - bytes + 1;
        }
        // When progress returns false, AppError stops the read; nothing is kept.
        if (progress && at - reported >= kChunk) {
            reported = at;
            if (!progress(at, size)) throw AppError(kStopped);
        }
    }
}

void readIso2709(QFile& f, MarcFile& file, const MarcProgress& progress, std::optional<MarcCharset> charset)
{
    const qint64 size = f.size();
    // The file is mapped whole. The scope guard unmaps it on every exit, including the throws from
    // the reader and from progress.
    const uchar* mapped = f.map(0, size);
    if (!mapped) throw FileError(QStringLiteral("Soubor \"%1\" nelze číst: %2").arg(f.fileName(), f.errorString()));
    const auto unmap = qScopeGuard([&] { f.unmap(const_cast<uchar*>(mapped)); });
    const char* bytes = reinterpret_cast<const char*>(mapped);
    std::vector<std::pair<qint64, qint64>> doubtful;
    readIso2709(bytes, size, file, progress, charset, doubtful);
    // Readings are built even when a set was given, so the choice can still be shown; only without
    // a given set is the file read again.
    if (doubtful.empty()) return;
    file.readings = charsetReadings(bytes, size, doubtful);
    if (charset) return;
    // Until a set is chosen, the rows read in the first in which the fewest records are unreadable.
    const auto best = std::min_element(file.readings.begin(), file.readings.end(),
                                       [](const auto& a, const auto& b) { return a.unreadable < b.unreadable; });
    // A fresh MarcFile keeps the rows and counts from doubling. The second pass reports progress
    // from the start again, and the readings from the first pass are moved over.
    MarcFile again;
    std::vector<std::pair<qint64, qint64>> ignored;
    readIso2709(bytes, size, again, progress, best->charset, ignored);
    again.readings = std::move(file.readings);
    file = std::move(again);
}

void readMarcXml(QFile& f, MarcFile& file, const MarcProgress& progress)
{
    file.format = QStringLiteral("MARCXML");
    file.charsets = QStringLiteral("UTF-8");
    // The parser hands over each record as it completes it, so rows grow while the chunks are fed.
    MarcXmlReader reader([&](MarcRecord&& record) { addRecord(file, record); });
    const qint64 size = f.size();
    QByteArray chunk;
    for (qint64 at = 0;;) {
        chunk = f.read(kChunk);
        if (f.error() != QFileDevice::NoError)
            throw FileError(QStringLiteral("Chyba čtení souboru \"%1\": %2").arg(f.fileName(), f.errorString()));
        at += chunk.size();
        // The last chunk is the one that reaches the size taken before reading, or an empty read;
        // only then is the parser told to finish.
        const bool last = chunk.isEmpty() || at >= size;
        if (!reader.feed(chunk.constData(), static_cast<int>(chunk.size()), last)) {
            // The damage names how many records were read before the fault; their rows are kept.
            file.damage =
                QStringLiteral("Soubor je poškozený za %1. záznamem: %2.").arg(file.records).arg(reader.error());
            break;
        }
        if (last) break;
        if (progress && !progress(at, size)) throw AppError(kStopped);
    }
}

// How many copies, and their codes (the first few), as the preview says it: "2 výtisky, kód 31000001, 31000002".
struct Copies {
    int count = 0;
    QStringList codes;
    // Two copies with codes 31000001 and 31000002 give "2 výtisky, kód 31000001, 31000002"; five
    // or more copies give "výtisků", and more than three codes show the first three and ", …".
    QString text(const QString& how = {}) const
    {
        const QString copies = count == 1  ? QStringLiteral("1 výtisk")
                               : count < 5 ? QStringLiteral("%1 výtisky").arg(count)
                                           : QStringLiteral("%1 výtisků").arg(count);
        constexpr int shown = 3;
        QString list = codes.mid(0, shown).join(QStringLiteral(", "));
        if (codes.size() > shown) list += QStringLiteral(", …");
        return copies + how + (list.isEmpty() ? QString() : QStringLiteral(", kód ") + list);
    }
};

} // namespace

MarcFile readMarcFile(const QString& path, const MarcProgress& progress, std::optional<MarcCharset> charset)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, f.errorString()));
    // peek does not consume, so both readers still start at byte 0. Leading blanks are trimmed
    // only for this test.
    const QByteArray start = f.peek(64).trimmed();
    // A '<' or a UTF-8 byte order mark means MARCXML; five ASCII digits, as an ISO 2709 leader
    // begins, mean ISO 2709.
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
        readIso2709(f, file, progress, charset);
    // A given set applies only to ISO 2709; for MARCXML it is ignored.
    if (charset && !xml) {
        file.chosen = charset;
        file.charsets = marcCharsetName(*charset);
    } else if (file.awaitsCharset()) {
        file.charsets = QStringLiteral("kódování nejisté");
    }
    if (std::any_of(file.rows.begin(), file.rows.end(),
                    [](const MarcImportRow& r) { return r.unreadable.isEmpty() && r.marc == MarcFormat::Unimarc; }))
        file.format += QStringLiteral(", UNIMARC");
    // A file whose rows are all unreadable is refused. The damage is named when there is one,
    // otherwise the file is called not MARC.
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
    // The media recorded now by code (discarded ones too: their codes stay theirs); the titles in the stock (media
    // not discarded) by ISBN, and by title and author: those without an ISBN (as media typed by hand are), and all
    // of them for a record without an ISBN. The pupils' codes, which a medium cannot take.
    QHash<QString, int> byCode;
    QHash<QString, Copies> byIsbn;
    QHash<QString, Copies> byTitleAuthor;
    QHash<QString, Copies> withoutIsbnByTitleAuthor;
    QSet<QString> pupilCodes;
    // Columns: 0 ID_Media, 1 Nazev, 2 Autor, 3 ISBN, 4 Kod, 5 Stav. Discarded media stop after
    // entering byCode.
    eachRawRow(QStringLiteral("SELECT ID_Media, Nazev, Autor, ISBN, Kod, Stav FROM media"), {}, [&](const RawRow& r) {
        const QString kod = QString::fromUtf8(r.text(4));
        if (!kod.isEmpty()) byCode.insert(codeKey(kod), static_cast<int>(r.integer(0)));
        if (QString::fromUtf8(r.text(5)) == stav::Vyrazeno) return;
        const QString titleAuthor = pairKey(QString::fromUtf8(r.text(1)), QString::fromUtf8(r.text(2)));
        // isbn13Of makes a stored ISBN-10 match its ISBN-13. A stored value that is not the digits
        // of a valid ISBN gives empty, so its medium counts as one without an ISBN.
        const QString isbn = isbn13Of(QString::fromUtf8(r.text(3)));
        const auto add = [&](Copies& c) {
            ++c.count;
            if (!kod.isEmpty()) c.codes << kod;
        };
        if (!isbn.isEmpty())
            add(byIsbn[isbn]);
        else
            add(withoutIsbnByTitleAuthor[titleAuthor]);
        add(byTitleAuthor[titleAuthor]);
    });
    eachRawRow(QStringLiteral("SELECT Kod FROM zakaznici WHERE Kod IS NOT NULL"), {},
               [&](const RawRow& r) { pupilCodes.insert(codeKey(QString::fromUtf8(r.text(0)))); });

    QHash<QString, int> codeInFile; // the record that had the code first
    for (MarcImportRow& row : file.rows) {
        // Each row is reset, so planning can run again on the same file, as applyMarcImport does
        // on its copy.
        row.action = MarcImportRow::Action::Skip;
        row.kod.clear();
        row.reason.clear();
        if (!row.unreadable.isEmpty()) {
            row.reason = QStringLiteral("nelze přečíst: %1").arg(row.unreadable);
            continue;
        }
        if (row.medium.nazev.isEmpty()) {
            row.reason = row.marc == MarcFormat::Unimarc ? QStringLiteral("záznam UNIMARC nemá název (200 $a)")
                                                         : QStringLiteral("záznam nemá název (245 $a)");
            continue;
        }
        // An empty key (no code, or only zeros) skips both code checks.
        const QString key = codeKey(row.recordCode);
        if (!key.isEmpty()) {
            if (const auto earlier = codeInFile.constFind(key); earlier != codeInFile.cend()) {
                // Only the first row with a code goes on; later rows with it are skipped, naming
                // the earlier record's number.
                row.reason = QStringLiteral("kód %1 má už %2. záznam souboru").arg(row.recordCode).arg(*earlier);
                continue;
            }
            codeInFile.insert(key, row.record);
            // A code taken by any medium, discarded ones too, marks the row Present, and it is not
            // inserted.
            if (const auto there = byCode.constFind(key); there != byCode.cend()) {
                row.action = MarcImportRow::Action::Present;
                row.reason = QStringLiteral("kód %1 (médium č. %2)").arg(row.recordCode).arg(*there);
                continue;
            }
        }
        const CatalogueMedium& m = row.medium;
        const QString titleAuthor = pairKey(m.nazev, m.autor);
        QStringList notes;
        if (!m.isbn.isEmpty()) {
            if (const auto there = byIsbn.constFind(m.isbn); there != byIsbn.cend()) notes << there->text();
        }
        if (notes.isEmpty()) {
            // A title and author match is tried only when no ISBN matched. A record with an ISBN
            // is compared only with stock media that have none, so another edition with its own
            // ISBN is not counted as the same; a record without an ISBN is compared with all
            // stock.
            const QHash<QString, Copies>& byName = m.isbn.isEmpty() ? byTitleAuthor : withoutIsbnByTitleAuthor;
            if (const auto there = byName.constFind(titleAuthor); there != byName.cend())
                notes << there->text(QStringLiteral(" se stejným názvem a autorem"));
        }
        // The notes that follow, on the pupil's code and the price, never change the action.
        row.action = notes.isEmpty() ? MarcImportRow::Action::New : MarcImportRow::Action::InStock;
        // When a pupil holds the code, kod stays empty and the medium is inserted with a NULL
        // code. Otherwise the code is kept as the file writes it, not as its key.
        if (pupilCodes.contains(key))
            notes << QStringLiteral("kód %1 má žák, médium dostane výchozí kód").arg(row.recordCode);
        else
            row.kod = row.recordCode;
        if (m.cena.isEmpty())
            notes << (m.priceText.isEmpty()
                          ? QStringLiteral("bez ceny v Kč, uloží se 0")
                          : QStringLiteral("cenu \"%1\" nelze přečíst v Kč, uloží se 0").arg(m.priceText));
        row.reason = notes.join(QStringLiteral("; "));
    }
}

QString marcImportActionText(const MarcImportRow& row)
{
    // Present and InStock show the reason bare, as the evidence; New wraps it in parentheses only
    // when there is one.
    const QString reason = row.reason.isEmpty() ? QString() : QStringLiteral(" (") + row.reason + QLatin1Char(')');
    switch (row.action) {
    case MarcImportRow::Action::New:
        return QStringLiteral("nové médium") + reason;
    case MarcImportRow::Action::Present:
        return QStringLiteral("už je v evidenci: ") + row.reason;
    case MarcImportRow::Action::InStock:
        return row.addCopy ? QStringLiteral("další výtisk, už ve fondu: ") + row.reason
                           : QStringLiteral("už ve fondu: ") + row.reason;
    case MarcImportRow::Action::Skip:
        break;
    }
    return QStringLiteral("přeskočeno: ") + row.reason;
}

MarcImportCounts marcImportCounts(const MarcFile& file)
{
    MarcImportCounts counts;
    for (const MarcImportRow& row : file.rows) {
        counts.added += row.saved();
        counts.present += row.action == MarcImportRow::Action::Present;
        // A row kept as a further copy counts as added, not as in stock.
        counts.inStock += row.action == MarcImportRow::Action::InStock && !row.addCopy;
        counts.skipped += row.action == MarcImportRow::Action::Skip;
    }
    return counts;
}

MarcImportCounts applyMarcImport(const MarcFile& file, const MarcProgress& progress)
{
    // This check comes before the backup, so a refused import makes none.
    if (file.awaitsCharset())
        throw AppError(QStringLiteral("Nejdřív vyberte kódování, ve kterém se názvy katalogu čtou správně."));
    makeBackup(BackupKind::BeforeImport);
    Transaction transaction;
    MarcFile fresh = file;
    // Planning again inside the transaction fits the actions to the database as it is now. The
    // addCopy choices copied from file are not reset by planMarcImport.
    planMarcImport(fresh);
    // One statement prepared once: the library's triggers on media make each preparing costly.
    // The media are acquired the day they are imported; how is left for the librarian to say.
    Statement insert("INSERT INTO media (Nazev, Autor, Druh, Zanr, Vydal, Cena, Stav, ISBN, Kod, Rok_Vydani, Kategorie,"
                     " Ziskano) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {});
    const QString acquired = isoDate(today());
    const auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    const int64_t total = static_cast<int64_t>(fresh.rows.size());
    int64_t done = 0;
    for (const MarcImportRow& row : fresh.rows) {
        ++done;
        // Skipped rows count towards the 500 too. When progress returns false, the rollback leaves
        // the database as it was.
        if (progress && done % 500 == 0 && !progress(done, total)) {
            transaction.rollback();
            throw AppError(QStringLiteral("Import byl přerušen; databáze zůstala beze změny."));
        }
        if (!row.saved()) continue;
        const CatalogueMedium& m = row.medium;
        // An empty price is stored as "0". An empty ISBN, code, year or category is stored as
        // NULL; the title, author and the other texts are stored as they are.
        insert.rebind({m.nazev, m.autor, m.druh, m.zanr, m.vydal, m.cena.isEmpty() ? QStringLiteral("0") : m.cena,
                       stav::Nepujceno, orNull(m.isbn), orNull(row.kod), orNull(m.rok), orNull(m.kategorie), acquired});
        // step() is called until it returns false, which runs the insert to its end.
        while (insert.step()) {
        }
    }
    transaction.commit();
    if (progress) progress(total, total);
    // The counts come from the replanned copy, so they match what was written.
    return marcImportCounts(fresh);
}
