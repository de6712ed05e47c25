#pragma once
// MARC 21 records as YAZ reads them (ISO 2709 in MARC-8 or UTF-8, and MARCXML), in one plain shape: the leader
// and the fields in the record's order, their text in Unicode (NFC).
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct MarcSubfield {
    QChar code;
    QString value;
};

struct MarcField {
    QString tag;
    QString indicators; // a data field's two indicators
    QString data;       // a control field's text (tags 001 to 009)
    std::vector<MarcSubfield> subfields;

    // The first subfield with the code; empty when there is none.
    QString subfield(QChar code) const;
};

struct MarcRecord {
    QString leader;
    std::vector<MarcField> fields;

    // The fields with the tag, in the record's order.
    std::vector<const MarcField*> fieldsTagged(QStringView tag) const;
};

// Why no record is read where the bytes end before the record that their leader announces.
inline const QString kMarcCutShort = QStringLiteral("soubor končí uprostřed záznamu");

// How the text of an ISO 2709 record was read.
enum class MarcCharset { Utf8, Marc8 };

// Reads ISO 2709 records one after another with one YAZ handle.
class Iso2709Reader {
  public:
    Iso2709Reader();
    ~Iso2709Reader();
    Iso2709Reader(const Iso2709Reader&) = delete;
    Iso2709Reader& operator=(const Iso2709Reader&) = delete;

    // Reads the record at the start of the bytes (size of them; more records may follow). Returns its length, or 0
    // when no record can be read there, `why` saying why in Czech. The character set is UTF-8 when the leader says
    // so (position 9 "a"), and also when the text is valid UTF-8 with a character beyond ASCII (exporters that
    // write UTF-8 and leave position 9 blank); otherwise MARC-8.
    qsizetype read(const char* bytes, qsizetype size, MarcRecord& record, MarcCharset& charset, QString& why);

  private:
    struct Yaz;
    std::unique_ptr<Yaz> yaz_;
};

// Reads MARCXML as its bytes come (a collection of records or one record) and hands on each whole record.
class MarcXmlReader {
  public:
    explicit MarcXmlReader(std::function<void(MarcRecord&& record)> onRecord);
    ~MarcXmlReader();
    MarcXmlReader(const MarcXmlReader&) = delete;
    MarcXmlReader& operator=(const MarcXmlReader&) = delete;

    // Feeds the next bytes; `last` when no more follow. False once the XML is damaged: the records before the
    // damage have been handed on, and error() says where and what.
    bool feed(const char* bytes, int size, bool last);
    QString error() const { return error_; }

  private:
    struct Yaz;
    std::unique_ptr<Yaz> yaz_;
    std::function<void(MarcRecord&&)> onRecord_;
    QString error_;
};

// A record as a catalogue hands it over, ISO 2709 or MARCXML (its first record). False, with `why` in Czech,
// when the bytes are neither.
bool readMarcRecord(const QByteArray& bytes, MarcRecord& record, QString& why);
