#pragma once
// MARC records as YAZ reads them (ISO 2709 in MARC-8, UTF-8 or the 8-bit sets of Czech programs, and MARCXML), in
// one plain shape: the leader and the fields in the record's order, their text in Unicode (NFC). MARC 21 and
// UNIMARC alike: which one a record is, is the mapping's business (medium_mapping).
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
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

// The character sets an ISO 2709 record comes in: those MARC 21 knows, and the 8-bit sets of older Czech library
// programs, which leave the leader's position 9 blank as MARC-8 does.
enum class MarcCharset { Utf8, Marc8, Windows1250, Iso88592 };
// "UTF-8", "MARC-8", "Windows-1250", "ISO 8859-2".
QString marcCharsetName(MarcCharset charset);

// How the text of a record reads in a character set: as text; decodable, but not as MARC-8 is written (a mark on
// a letter that no letter takes, a sign glued to a word: the signs of an 8-bit set read as MARC-8); or not as text
// (bytes the set lacks, control characters).
enum class TextReading { Text, Implausible, NotText };

// Reads ISO 2709 records one after another with one YAZ handle.
class Iso2709Reader {
  public:
    Iso2709Reader();
    ~Iso2709Reader();
    Iso2709Reader(const Iso2709Reader&) = delete;
    Iso2709Reader& operator=(const Iso2709Reader&) = delete;

    struct Read {
        qsizetype length = 0;                    // of the record; 0 when none could be read, `why` saying why
        MarcCharset charset = MarcCharset::Utf8; // what its text was read as
        bool doubtful = false; // its text is neither valid UTF-8 nor plausible MARC-8 (known even when it was
                               // not read for not reading as text in the set given): its set must be chosen
    };
    // Reads the record at the start of the bytes (size of them; more records may follow), its text in `charset`
    // when one is given (a record that does not read as text in it is refused). Otherwise the record says: UTF-8
    // when the text is valid UTF-8 with a character beyond ASCII (exporters that write UTF-8 and leave position 9
    // blank), else MARC-8 when the leader's position 9 is blank and the text is plausible MARC-8, else the record
    // is read as its leader says and is doubtful. A record whose fields disagree with its directory (its leader's
    // base address gives their count) is damaged: none is read, `why` saying what YAZ found.
    Read read(const char* bytes, qsizetype size, MarcRecord& record, QString& why,
              std::optional<MarcCharset> charset = std::nullopt);

    // How the text of the record (all its bytes) reads in the character set.
    TextReading reading(const char* bytes, qsizetype length, MarcCharset charset);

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
