#pragma once
// A medium looked up by its ISBN in the catalogues of the settings, in order, through YAZ's ZOOM: Z39.50 (the
// records in MARC 21 as ISO 2709, element set "F", or in MARCXML, element set "marcxml") or SRU over HTTP (schema
// "marcxml", the query in CQL). The query asks for the ISBN as given and in its other form (ISBN-10 and ISBN-13),
// as a catalogue may hold either: Bib-1 use attribute 7 ("@or @attr 1=7 … @attr 1=7 …"), or bath.isbn in CQL.
//
// The asking is bounded: connecting and each answer within a few seconds, the whole look-up within 15 s, and it
// stops within a fraction of a second of being cancelled. A catalogue that cannot be reached, answers nothing,
// refuses the query, has no record or answers with records that are not MARC gets a Czech line naming it, and
// the next one is asked; the first that answers with records ends the look-up.
#include "data/catalogue/catalogues.h"
#include "data/catalogue/medium_mapping.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct LookupBounds {
    int connectMs = 4000;
    int answerMs = 4000;
    int wholeMs = 15000;
};

struct FoundRecord {
    CatalogueMedium medium;
    QString catalogue; // its name
};

struct LookupResult {
    std::vector<FoundRecord> records; // as the catalogue that answered listed them
    QStringList notes;                // a line for each catalogue that gave no records, in the order asked
    bool cancelled = false;
};

// The most records of one catalogue that are read and listed.
constexpr int kMostFoundRecords = 20;

// Asks the catalogues, blocking the calling thread (not the window's). `asking` is told each catalogue as it is
// asked. An ISBN that is not valid asks nothing and says so.
LookupResult lookUpIsbn(const std::vector<Catalogue>& catalogues, const QString& isbn, const std::atomic<bool>& cancel,
                        const LookupBounds& bounds = {}, const std::function<void(const Catalogue&)>& asking = {});

// lookUpIsbn on a thread of its own, for a window: asking() and finished() come in the window's thread. Cancelled,
// or past the whole bound by a second (a name that the system cannot resolve may hold a thread longer than any
// bound of ours), it finishes at once and leaves the thread to end by itself; nothing of it reaches this object
// afterwards.
class IsbnLookup : public QObject {
    Q_OBJECT
  public:
    explicit IsbnLookup(QObject* parent = nullptr);
    ~IsbnLookup() override;

    void start(const std::vector<Catalogue>& catalogues, const QString& isbn, const LookupBounds& bounds = {});
    void cancel();
    bool running() const { return running_; }
    const LookupResult& result() const { return result_; }
    // Whether a worker's message belongs to the run in progress.
    bool isCurrent(const void* run) const { return run && run == shared_.get(); }

  signals:
    void asking(const QString& catalogue);
    void finished();

  private:
    struct Shared;
    void finish(LookupResult result);
    void abandon();

    std::shared_ptr<Shared> shared_;
    LookupResult result_;
    bool running_ = false;
    class QTimer* guard_ = nullptr;
};
