#include "data/catalogue/marc_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>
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

// UTF-8 with a character beyond ASCII.
bool utf8BeyondAscii(const char* bytes, qsizetype size)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes);
    if (std::all_of(begin, begin + size, [](unsigned char b) { return b < 0x80; })) return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(QByteArrayView(bytes, size));
    return !utf8.hasError();
}

} // namespace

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
    yaz_iconv_t marc8 = yaz_iconv_open("utf-8", "marc8");
    ~Yaz()
    {
        yaz_marc_iconv(mt, nullptr);
        if (marc8) yaz_iconv_close(marc8);
        wrbuf_destroy(json);
        yaz_marc_destroy(mt);
    }
};

Iso2709Reader::Iso2709Reader() : yaz_(std::make_unique<Yaz>()) {}
Iso2709Reader::~Iso2709Reader() = default;

qsizetype Iso2709Reader::read(const char* bytes, qsizetype size, MarcRecord& record, MarcCharset& charset, QString& why)
{
    const int window = static_cast<int>(std::min(size, kLongestIso2709));
    // The length that the leader gives, for the character set and the check of its end.
    bool lengthOk = window >= 5;
    qsizetype declared = 0;
    for (int i = 0; i < 5 && lengthOk; ++i) {
        lengthOk = bytes[i] >= '0' && bytes[i] <= '9';
        declared = declared * 10 + (bytes[i] - '0');
    }
    if (!lengthOk || window < 24) {
        why = QStringLiteral("záznam nezačíná návěštím ISO 2709");
        return 0;
    }
    if (declared > size) {
        why = kMarcCutShort;
        return 0;
    }
    const bool utf8 = bytes[9] == 'a' || utf8BeyondAscii(bytes, std::min(declared, size));
    charset = utf8 ? MarcCharset::Utf8 : MarcCharset::Marc8;
    yaz_marc_iconv(yaz_->mt, utf8 ? nullptr : yaz_->marc8);
    const int length = yaz_marc_read_iso2709(yaz_->mt, bytes, window);
    if (length <= 0) {
        why = QStringLiteral("záznam ISO 2709 je poškozený");
        return 0;
    }
    if (bytes[length - 1] != kRecordEnd) {
        why = QStringLiteral("délka záznamu v návěští nesouhlasí s jeho koncem");
        return 0;
    }
    if (!recordFromYaz(yaz_->mt, yaz_->json, record)) {
        why = QStringLiteral("text záznamu nelze převést do Unicode");
        return 0;
    }
    return length;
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
    MarcCharset charset;
    return reader.read(bytes.constData(), bytes.size(), record, charset, why) > 0;
}
