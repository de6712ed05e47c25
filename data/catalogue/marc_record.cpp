#include "data/catalogue/marc_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <libxml/parser.h>
#include <yaz/marc_sax.h>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

namespace {

// The longest record ISO 2709 can describe: its length has five digits.
constexpr qsizetype kLongestIso2709 = 99999;
constexpr char kRecordEnd = ISO2709_RS; // 0x1D ends every record

QString text(const QJsonValue& value)
{
    return value.toString().normalized(QString::NormalizationForm_C);
}

// The record that YAZ holds, through its MARC-in-JSON writer (which applies the handle's character conversion).
bool recordFromYaz(yaz_marc_t mt, WRBUF json, MarcRecord& record)
{
    wrbuf_rewind(json);
    if (yaz_marc_write_json(mt, json) != 0) return false;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(wrbuf_buf(json), static_cast<int>(wrbuf_len(json))), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    record = MarcRecord();
    record.leader = text(document[QLatin1String("leader")]);
    const QJsonArray fields = document[QLatin1String("fields")].toArray();
    record.fields.reserve(static_cast<size_t>(fields.size()));
    for (const QJsonValue& entry : fields) {
        const QJsonObject tagged = entry.toObject();
        for (auto it = tagged.begin(); it != tagged.end(); ++it) {
            MarcField field;
            field.tag = it.key();
            if (it->isString()) {
                field.data = text(*it);
            } else {
                const QJsonObject data = it->toObject();
                field.indicators = data[QLatin1String("ind1")].toString() + data[QLatin1String("ind2")].toString();
                for (const QJsonValue& sub : data[QLatin1String("subfields")].toArray()) {
                    const QJsonObject coded = sub.toObject();
                    for (auto s = coded.begin(); s != coded.end(); ++s)
                        if (!s.key().isEmpty()) field.subfields.push_back({s.key()[0], text(*s)});
                }
            }
            record.fields.push_back(std::move(field));
        }
    }
    return true;
}

bool allAscii(const char* bytes, qsizetype size)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes);
    return std::all_of(begin, begin + size, [](unsigned char b) { return b < 0x80; });
}

bool validUtf8(const char* bytes, qsizetype size)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(QByteArrayView(bytes, size));
    return !utf8.hasError();
}

// The names YAZ opens each set by (its own for MARC-8 and UTF-8, the system's iconv for the others).
const char* yazName(MarcCharset charset)
{
    switch (charset) {
    case MarcCharset::Utf8:
        return "utf-8";
    case MarcCharset::Marc8:
        return "marc8";
    case MarcCharset::Windows1250:
        return "cp1250";
    case MarcCharset::Iso88592:
        return "iso-8859-2";
    }
    return "utf-8";
}

constexpr int kCharsets = 4;

// A control character in decoded text, other than the separators of ISO 2709, MARC-8's marks of the characters a
// sort skips (0x88, 0x89, which YAZ gives as U+0098 and U+009C) and the white space that exporters let slip in.
bool control(char32_t c)
{
    if (c == 0x1D || c == 0x1E || c == 0x1F || c == 0x98 || c == 0x9C || c == '\t' || c == '\n' || c == '\r')
        return false;
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFD;
}

bool mark(QChar::Category category)
{
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

} // namespace

QString marcCharsetName(MarcCharset charset)
{
    switch (charset) {
    case MarcCharset::Utf8:
        return QStringLiteral("UTF-8");
    case MarcCharset::Marc8:
        return QStringLiteral("MARC-8");
    case MarcCharset::Windows1250:
        return QStringLiteral("Windows-1250");
    case MarcCharset::Iso88592:
        return QStringLiteral("ISO 8859-2");
    }
    return {};
}

QString MarcField::subfield(QChar code) const
{
    for (const MarcSubfield& s : subfields)
        if (s.code == code) return s.value;
    return {};
}

std::vector<const MarcField*> MarcRecord::fieldsTagged(QStringView tag) const
{
    std::vector<const MarcField*> found;
    for (const MarcField& f : fields)
        if (f.tag == tag) found.push_back(&f);
    return found;
}

// ISO 2709.

struct Iso2709Reader::Yaz {
    yaz_marc_t mt = yaz_marc_create();
    WRBUF json = wrbuf_alloc();
    WRBUF line = wrbuf_alloc();
    // Each set to UTF-8, opened when first needed: one for the fields YAZ writes, one for judging a whole record.
    yaz_iconv_t fields[kCharsets] = {};
    yaz_iconv_t whole[kCharsets] = {};
    QByteArray decoded;
    ~Yaz()
    {
        yaz_marc_iconv(mt, nullptr);
        for (yaz_iconv_t cd : fields)
            if (cd) yaz_iconv_close(cd);
        for (yaz_iconv_t cd : whole)
            if (cd) yaz_iconv_close(cd);
        wrbuf_destroy(line);
        wrbuf_destroy(json);
        yaz_marc_destroy(mt);
    }
    static yaz_iconv_t opened(yaz_iconv_t (&set)[kCharsets], MarcCharset charset)
    {
        yaz_iconv_t& cd = set[static_cast<int>(charset)];
        if (!cd) cd = yaz_iconv_open("utf-8", yazName(charset));
        return cd;
    }
};

Iso2709Reader::Iso2709Reader() : yaz_(std::make_unique<Yaz>()) {}
Iso2709Reader::~Iso2709Reader() = default;

TextReading Iso2709Reader::reading(const char* bytes, qsizetype length, MarcCharset charset)
{
    const bool escapes = memchr(bytes, 0x1B, static_cast<size_t>(length)) != nullptr;
    if (allAscii(bytes, length) && !(charset == MarcCharset::Marc8 && escapes)) return TextReading::Text;
    QString text;
    if (charset == MarcCharset::Utf8) {
        if (!validUtf8(bytes, length)) return TextReading::NotText;
        text = QString::fromUtf8(bytes, length);
    } else {
        yaz_iconv_t cd = Yaz::opened(yaz_->whole, charset);
        if (!cd) return TextReading::NotText;
        yaz_->decoded.resize(length * 4 + 16);
        char* in = const_cast<char*>(bytes);
        size_t inLeft = static_cast<size_t>(length);
        char* out = yaz_->decoded.data();
        size_t outLeft = static_cast<size_t>(yaz_->decoded.size());
        const size_t converted = yaz_iconv(cd, &in, &inLeft, &out, &outLeft);
        yaz_iconv(cd, nullptr, nullptr, &out, &outLeft); // the end, and the state reset for the next record
        if (converted == static_cast<size_t>(-1) || inLeft > 0) {
            yaz_iconv(cd, nullptr, nullptr, nullptr, nullptr);
            return TextReading::NotText;
        }
        text = QString::fromUtf8(yaz_->decoded.constData(), out - yaz_->decoded.constData());
    }
    const QList<uint> points = text.toUcs4();
    if (std::any_of(points.begin(), points.end(), [](uint c) { return control(c); })) return TextReading::NotText;
    if (charset != MarcCharset::Marc8) return TextReading::Text;

    // MARC-8 as YAZ reads it: a byte it does not know is dropped, so each byte beyond ASCII gives one character
    // beyond ASCII unless escapes switch to other sets.
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes);
    const auto high = std::count_if(raw, raw + length, [](unsigned char b) { return b >= 0x80; });
    if (!escapes && high != std::count_if(points.begin(), points.end(), [](uint c) { return c >= 0x80; }))
        return TextReading::NotText;
    // Its marks come after their letter: a mark after no letter, or one that no letter of the record takes (it
    // stays apart when composed), or a sign glued before a letter ("€apek") is the 8-bit set of another program.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar::Category here = text[i].category();
        if (mark(here) && (i == 0 || !(text[i - 1].isLetter() || mark(text[i - 1].category()))))
            return TextReading::Implausible;
        if ((here == QChar::Symbol_Currency || here == QChar::Symbol_Other) && i + 1 < text.size() &&
            text[i + 1].isLetter())
            return TextReading::Implausible;
    }
    const QString composed = text.normalized(QString::NormalizationForm_C);
    if (std::any_of(composed.begin(), composed.end(), [](QChar c) { return mark(c.category()); }))
        return TextReading::Implausible;
    return TextReading::Text;
}

Iso2709Reader::Read Iso2709Reader::read(const char* bytes, qsizetype size, MarcRecord& record, QString& why,
                                        std::optional<MarcCharset> charset)
{
    const int window = static_cast<int>(std::min(size, kLongestIso2709));
    // The length that the leader gives, for the character set and the check of its end.
    const auto number = [&](int at, int digits, qsizetype& value) {
        value = 0;
        for (int i = at; i < at + digits; ++i) {
            if (bytes[i] < '0' || bytes[i] > '9') return false;
            value = value * 10 + (bytes[i] - '0');
        }
        return true;
    };
    qsizetype declared = 0;
    if (window < 24 || !number(0, 5, declared)) {
        why = QStringLiteral("záznam nezačíná návěštím ISO 2709");
        return {};
    }
    if (declared > size) {
        why = kMarcCutShort;
        return {};
    }
    Read result;
    const qsizetype length = std::min(declared, size);
    // What the record itself says, even when a set is given: whether it is in doubt stays known.
    if (!allAscii(bytes, length) && validUtf8(bytes, length)) {
        result.charset = MarcCharset::Utf8;
    } else if (bytes[9] != 'a' && reading(bytes, length, MarcCharset::Marc8) == TextReading::Text) {
        result.charset = MarcCharset::Marc8;
    } else {
        result.charset = bytes[9] == 'a' ? MarcCharset::Utf8 : MarcCharset::Marc8;
        result.doubtful = !allAscii(bytes, length);
    }
    if (charset) {
        if (reading(bytes, length, *charset) == TextReading::NotText) {
            why = QStringLiteral("text záznamu není v kódování %1").arg(marcCharsetName(*charset));
            return {.length = 0, .charset = *charset, .doubtful = result.doubtful};
        }
        result.charset = *charset;
    }
    // Bytes that are not UTF-8 are never handed on as UTF-8: they are read as Windows-1250 until a set is chosen.
    MarcCharset decoding = result.charset;
    if (decoding == MarcCharset::Utf8 && result.doubtful && !charset) decoding = MarcCharset::Windows1250;
    yaz_marc_iconv(yaz_->mt, decoding == MarcCharset::Utf8 ? nullptr : Yaz::opened(yaz_->fields, decoding));
    const int readLength = yaz_marc_read_iso2709(yaz_->mt, bytes, window);
    if (readLength <= 0) {
        why = QStringLiteral("záznam ISO 2709 je poškozený");
        return {};
    }
    if (bytes[readLength - 1] != kRecordEnd) {
        why = QStringLiteral("délka záznamu v návěští nesouhlasí s jeho koncem");
        return {};
    }
    if (!recordFromYaz(yaz_->mt, yaz_->json, record)) {
        why = QStringLiteral("text záznamu nelze převést do Unicode");
        return {};
    }
    // The directory has an entry of 12 bytes for each field, and ends before the base address.
    qsizetype base = 0;
    if (number(12, 5, base) && base > 24 && (base - 25) % 12 == 0 &&
        static_cast<qsizetype>(record.fields.size()) != (base - 25) / 12) {
        // What YAZ noted of the damage, in the record as it writes it in lines: "(Directory offset 48: …)".
        wrbuf_rewind(yaz_->line);
        yaz_marc_write_line(yaz_->mt, yaz_->line);
        QStringList notes;
        for (const QString& l :
             QString::fromUtf8(wrbuf_buf(yaz_->line), static_cast<int>(wrbuf_len(yaz_->line))).split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1Char('('))) notes << l.mid(1, l.size() - 2);
        why = QStringLiteral("záznam je poškozený: adresář má %1 polí, přečteno %2")
                  .arg((base - 25) / 12)
                  .arg(record.fields.size());
        if (!notes.isEmpty()) why += QStringLiteral(" (%1)").arg(notes.join(QStringLiteral("; ")));
        return {};
    }
    result.length = readLength;
    return result;
}

// MARCXML.

struct MarcXmlReader::Yaz {
    yaz_marc_t mt = yaz_marc_create();
    WRBUF json = wrbuf_alloc();
    yaz_marc_sax_t sax = nullptr;
    xmlSAXHandler handler{};
    xmlParserCtxtPtr parser = nullptr;
    ~Yaz()
    {
        if (parser) xmlFreeParserCtxt(parser);
        if (sax) yaz_marc_sax_destroy(sax);
        wrbuf_destroy(json);
        yaz_marc_destroy(mt);
    }
};

MarcXmlReader::MarcXmlReader(std::function<void(MarcRecord&&)> onRecord)
    : yaz_(std::make_unique<Yaz>()), onRecord_(std::move(onRecord))
{
    yaz_->sax = yaz_marc_sax_new(
        yaz_->mt,
        [](yaz_marc_t mt, void* self) {
            auto* reader = static_cast<MarcXmlReader*>(self);
            MarcRecord record;
            if (recordFromYaz(mt, reader->yaz_->json, record)) reader->onRecord_(std::move(record));
        },
        this);
    // YAZ's handler, with the parser's messages kept for error() instead of printed.
    yaz_->handler = *yaz_marc_sax_get_handler(yaz_->sax);
    yaz_->handler.serror = [](void*, xmlErrorPtr) {};
}

MarcXmlReader::~MarcXmlReader() = default;

bool MarcXmlReader::feed(const char* bytes, int size, bool last)
{
    if (!error_.isEmpty()) return false;
    if (!yaz_->parser) {
        // The parser finds the encoding in the first bytes it is given.
        const int first = std::min(size, 4);
        yaz_->parser = xmlCreatePushParserCtxt(&yaz_->handler, yaz_->sax, bytes, first, nullptr);
        if (!yaz_->parser) {
            error_ = QStringLiteral("XML nelze číst");
            return false;
        }
        bytes += first;
        size -= first;
    }
    if (xmlParseChunk(yaz_->parser, bytes, size, last ? 1 : 0) == 0) return true;
    const xmlError* e = xmlCtxtGetLastError(yaz_->parser);
    const QString what = e && e->message ? QString::fromUtf8(e->message).trimmed() : QString();
    error_ = QStringLiteral("XML je poškozené na řádku %1 (%2)").arg(e ? e->line : 0).arg(what);
    return false;
}

bool readMarcRecord(const QByteArray& bytes, MarcRecord& record, QString& why)
{
    const QByteArray start = bytes.left(64).trimmed();
    if (start.startsWith('<') || start.startsWith("\xEF\xBB\xBF")) {
        bool found = false;
        MarcXmlReader reader([&](MarcRecord&& r) {
            if (!found) record = std::move(r);
            found = true;
        });
        if (!reader.feed(bytes.constData(), static_cast<int>(bytes.size()), true) && !found) {
            why = reader.error();
            return false;
        }
        if (!found) why = QStringLiteral("v XML není záznam MARC");
        return found;
    }
    Iso2709Reader reader;
    return reader.read(bytes.constData(), bytes.size(), record, why).length > 0;
}
