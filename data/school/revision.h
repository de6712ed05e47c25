#pragma once
// The stock revision: it begins on a day and freezes the media expected on the shelves (neither lent, destroyed
// nor discarded then); the librarian scans their codes over as many days as it takes, every scan stored at once
// in its own write. An expected medium counts as found when it was scanned, or when it went through the desk
// (lent or returned) from the revision's first day on: it was in the librarian's hands. The media lent at the
// beginning are not expected; those returned during the revision are counted apart. Codes that were not
// expected (a medium marked lent, destroyed or discarded, one added since, a pupil's card, an unknown code) are
// listed apart, each once however often it is scanned. Closing the revision keeps it with its lists; the media
// still missing can then be discarded as lost.
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct Revision {
    qint64 id = 0;
    QDate started;
    QDate closed; // invalid while the revision is open
};

// The revision that is open, if one is.
std::optional<Revision> openRevision();
// The closed revisions, the latest first.
std::vector<Revision> closedRevisions();
// Begins a revision today, freezing its list of expected media, in one transaction; the open one when there is one.
Revision startRevision();
// Closes the open revision today (a revision closes on the day it began at the earliest).
void closeRevision(qint64 idRevize);

// What one scan in the window did.
struct RevisionScan {
    enum class Outcome {
        Found,        // an expected medium, found now
        FoundAlready, // an expected medium scanned before or found through the desk
        Returned,     // lent at the beginning and returned since: back on the shelf as it should be
        Unexpected,   // a code that was not expected, listed for the first time
        UnexpectedAgain,
        Empty // nothing typed: nothing stored
    };
    Outcome outcome = Outcome::Empty;
    int32_t idMedia = 0;
    QString code;   // as stored for a medium, as typed otherwise
    QString title;  // of the medium, or the pupil's name
    QString kind;   // of the medium (media.Druh; "neuvedeno" when it has none)
    QString reason; // why it was not expected
};
// Stores the scan of a code (as a scanner or a hand typed it) in the revision, in one write of its own.
RevisionScan scanInRevision(const Revision& revision, const QString& typed);

// The counts of a kind of media (media.Druh as it was when the revision began; "neuvedeno" for none).
struct KindCount {
    QString kind;
    int64_t expected = 0;
    int64_t found = 0;
    int64_t missing() const { return expected - found; }
};
struct UnexpectedCode {
    QString code, title, reason;
    QDate scanned; // first scanned
    int64_t times = 0;
};
struct MissingMedium {
    int32_t idMedia = 0;
    QString code, author, title, kind, status;
    double price = 0;
    bool removed = false; // deleted from the records since the revision began
};
// The state of a revision as it stands (for a closed one, as it stood at its closing).
struct RevisionState {
    std::vector<KindCount> kinds; // by kind, in the order of their names
    KindCount total;
    int64_t lentAtStart = 0, returnedSince = 0;
    std::vector<UnexpectedCode> unexpected; // in the order first scanned
};
RevisionState revisionState(const Revision& revision);
// The expected media not found, by title.
std::vector<MissingMedium> missingMedia(const Revision& revision);
// Discards the revision's missing media that are not discarded yet with the reason "ztráta" on today's date, all
// or none; returns the refusal (nothing written then). `count` gets how many were discarded.
[[nodiscard]] std::optional<QString> discardMissing(const Revision& revision, int64_t& count);
