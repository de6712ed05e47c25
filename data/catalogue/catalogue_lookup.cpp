/*
 * Looks an ISBN up in a list of library catalogues over Z39.50 or SRU through YAZ's ZOOM API, one
 * catalogue at a time, and stops at the first that yields a record with a title. lookUpIsbn builds
 * the queries from every form of the ISBN. ask sets up one catalogue's connection and turns its
 * outcome into records or a Czech note. drive pumps the asynchronous connection with poll under a
 * per-event deadline and an overall deadline while it watches a cancel flag. IsbnLookup runs
 * lookUpIsbn on a detached thread and posts progress and the result back to its own thread through
 * a Shared block that abandon cuts, so a run that was cancelled, timed out or replaced never
 * reaches the object.
 */
#include "data/catalogue/catalogue_lookup.h"

#include "data/base/isbn.h"
#include "data/catalogue/marc_record.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <thread>
#include <yaz/zoom.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a wait looks at the cancel flag.
constexpr int kSliceMs = 50;

// "Name (host:port)", which starts every note about a catalogue.
QString where(const Catalogue& c)
{
    return QStringLiteral("%1 (%2:%3)").arg(c.name, c.host).arg(c.port);
}

// Rounds milliseconds up to whole seconds: 1500 gives "2", 1000 gives "1".
QString seconds(int ms)
{
    return QString::number((ms + 999) / 1000);
}

// "@or @attr 1=7 9788000054321 @attr 1=7 8000054323": the Bib-1 ISBN in each of its forms.
QByteArray pqfQuery(const QStringList& forms)
{
    // Prefix notation needs n − 1 leading @or operators for n forms; with two forms this gives
    // "@or @attr 1=7 A @attr 1=7 B", and trimmed drops the last space.
    QByteArray query;
    for (int i = 0; i + 1 < forms.size(); ++i)
        query += "@or ";
    for (const QString& isbn : forms)
        query += "@attr 1=7 " + isbn.toLatin1() + ' ';
    return query.trimmed();
}

// For example "bath.isbn=A or bath.isbn=B".
QByteArray cqlQuery(const QStringList& forms)
{
    QByteArrayList terms;
    for (const QString& isbn : forms)
        terms << "bath.isbn=" + isbn.toLatin1();
    return terms.join(" or ");
}

// The objects of one catalogue's asking; destroyed in the order ZOOM needs (the options outlive the connection).
struct Zoom {
    // The options and query exist from construction; ask creates the connection and result set
    // later, so those two may still be null when the destructor runs.
    ZOOM_options options = ZOOM_options_create();
    ZOOM_query query = ZOOM_query_create();
    ZOOM_connection connection = nullptr;
    ZOOM_resultset results = nullptr;
    Zoom() = default;
    Zoom(const Zoom&) = delete;
    Zoom& operator=(const Zoom&) = delete;
    // The result set goes before its connection, and the connection before the options it was
    // created from.
    ~Zoom()
    {
        if (results) ZOOM_resultset_destroy(results);
        if (connection) ZOOM_connection_destroy(connection);
        ZOOM_query_destroy(query);
        ZOOM_options_destroy(options);
    }
};

enum class Ending { Done, ConnectTimeout, AnswerTimeout, WholeTimeout, Cancelled };

// Drives the connection's tasks until they are done, a bound passes or the look-up is cancelled.
Ending drive(ZOOM_connection c, const LookupBounds& bounds, Clock::time_point wholeDeadline,
             const std::atomic<bool>& cancel)
{
    bool connected = false;
    // Until the connect event arrives, the connect bound applies.
    Clock::time_point eventDeadline = Clock::now() + milliseconds(bounds.connectMs);
    for (;;) {
        while (ZOOM_connection_process(c)) {
            const int event = ZOOM_connection_last_event(c);
            if (event == ZOOM_EVENT_END) return Ending::Done;
            if (event == ZOOM_EVENT_CONNECT) connected = true;
            // Each answer has its time from the last thing that happened on the connection.
            eventDeadline = Clock::now() + milliseconds(connected ? bounds.answerMs : bounds.connectMs);
        }
        // Checked between processing events and waiting, and each wait lasts at most one slice, so
        // a cancel is noticed within about kSliceMs.
        if (cancel.load()) return Ending::Cancelled;
        const int fd = ZOOM_connection_get_socket(c);
        const int mask = ZOOM_connection_get_mask(c);
        // With no socket or nothing to wait for, the connection has nothing left to do; this
        // counts as Done, and ask then reads any error the connection holds.
        if (fd < 0 || mask == 0) return Ending::Done;
        const Clock::time_point now = Clock::now();
        // The overall deadline is tested first, so when both have passed the note speaks of the
        // whole search.
        if (now >= wholeDeadline) return Ending::WholeTimeout;
        if (now >= eventDeadline) return connected ? Ending::AnswerTimeout : Ending::ConnectTimeout;
        const auto left = std::chrono::duration_cast<milliseconds>(std::min(eventDeadline, wholeDeadline) - now);
        pollfd p{fd, 0, 0};
        if (mask & ZOOM_SELECT_READ) p.events |= POLLIN;
        if (mask & ZOOM_SELECT_WRITE) p.events |= POLLOUT;
        // The wait is clamped to 1–50 ms. A deadline that is further off is reached by looping,
        // and a timeout or a failed poll simply loops back to the checks above.
        if (::poll(&p, 1, static_cast<int>(std::clamp<long long>(left.count(), 1, kSliceMs))) <= 0) continue;
        int fired = 0;
        // A hang-up is reported as readable, so the library sees the closed connection when it
        // reads.
        if (p.revents & (POLLIN | POLLHUP)) fired |= ZOOM_SELECT_READ;
        if (p.revents & POLLOUT) fired |= ZOOM_SELECT_WRITE;
        if (p.revents & (POLLERR | POLLNVAL)) fired |= ZOOM_SELECT_EXCEPT;
        ZOOM_connection_fire_event_socket(c, fired);
    }
}

struct Answer {
    std::vector<FoundRecord> records;
    QString note;
    Ending ending = Ending::Done;
};

Answer ask(const Catalogue& catalogue, const QString& isbn, const QStringList& forms, const LookupBounds& bounds,
           Clock::time_point wholeDeadline, const std::atomic<bool>& cancel)
{
    Answer answer;
    Zoom z;
    // SRU puts the database in the URL path; Z39.50 uses a "tcp:host:port" target and passes the
    // database as an option.
    const bool sru = catalogue.protocol == CatalogueProtocol::Sru;
    const QByteArray database = catalogue.database.toUtf8();
    const QByteArray target =
        sru ? QStringLiteral("http://%1:%2/%3").arg(catalogue.host).arg(catalogue.port).arg(catalogue.database).toUtf8()
            : QStringLiteral("tcp:%1:%2").arg(catalogue.host).arg(catalogue.port).toUtf8();
    // Asynchronous mode makes connect and search return at once, so the I/O happens in drive,
    // where the bounds and the cancel flag are watched.
    ZOOM_options_set(z.options, "async", "1");
    // Asks the connection to fetch up to kMostFoundRecords records with the search, which
    // record_immediate below depends on.
    ZOOM_options_set_int(z.options, "count", kMostFoundRecords);
    if (sru) {
        ZOOM_options_set(z.options, "sru", "get");
        ZOOM_options_set(z.options, "schema", "marcxml");
        ZOOM_query_cql(z.query, cqlQuery(forms).constData());
    } else {
        ZOOM_options_set(z.options, "databaseName", database.constData());
        const bool xml = catalogue.syntax == RecordSyntax::MarcXml;
        ZOOM_options_set(z.options, "preferredRecordSyntax", xml ? "xml" : "usmarc");
        ZOOM_options_set(z.options, "elementSetName", xml ? "marcxml" : "F");
        ZOOM_query_prefix(z.query, pqfQuery(forms).constData());
    }
    z.connection = ZOOM_connection_create(z.options);
    ZOOM_connection_connect(z.connection, target.constData(), 0);
    z.results = ZOOM_connection_search(z.connection, z.query);

    const QString name = where(catalogue);
    answer.ending = drive(z.connection, bounds, wholeDeadline, cancel);
    switch (answer.ending) {
    case Ending::Cancelled:
        return answer;
    case Ending::ConnectTimeout:
        answer.note = QStringLiteral("%1: spojení se nepodařilo navázat do %2 s (katalog je nedostupný, nebo síť "
                                     "školy port %3 blokuje).")
                          .arg(name, seconds(bounds.connectMs))
                          .arg(catalogue.port);
        return answer;
    case Ending::AnswerTimeout:
        answer.note = QStringLiteral("%1: katalog neodpověděl do %2 s.").arg(name, seconds(bounds.answerMs));
        return answer;
    case Ending::WholeTimeout:
        answer.note =
            QStringLiteral("%1: hledání přerušeno, celé smí trvat nejvýše %2 s.").arg(name, seconds(bounds.wholeMs));
        return answer;
    case Ending::Done:
        break;
    }
    // detail reads "message: addinfo", and the addinfo part appears only when it is not empty.
    const char* message = nullptr;
    const char* addinfo = nullptr;
    const int error = ZOOM_connection_error(z.connection, &message, &addinfo);
    const QString detail = QString::fromUtf8(message ? message : "") +
                           (addinfo && *addinfo ? QStringLiteral(": ") + QString::fromUtf8(addinfo) : QString());
    if (error == ZOOM_ERROR_CONNECT) {
        answer.note = QStringLiteral("%1: spojení se nepodařilo navázat (katalog je nedostupný, nebo síť školy port "
                                     "%2 blokuje).")
                          .arg(name)
                          .arg(catalogue.port);
        return answer;
    }
    // Codes from ZOOM_ERROR_CONNECT upward are treated as the library's own failures to understand
    // the exchange; a nonzero code below it is treated as the catalogue refusing the query.
    if (error >= ZOOM_ERROR_CONNECT) {
        answer.note = QStringLiteral("%1: odpovědi katalogu nelze rozumět (%2).").arg(name, detail);
        return answer;
    }
    if (error) {
        answer.note = QStringLiteral("%1: katalog dotaz odmítl (%2).").arg(name, detail);
        return answer;
    }
    const size_t hits = ZOOM_resultset_size(z.results);
    if (hits == 0) {
        answer.note = QStringLiteral("%1: záznam s ISBN %2 nemá.").arg(name, isbn);
        return answer;
    }
    int unreadable = 0;
    // record_immediate gives only records that have already been fetched. A missing record, or one
    // with an error, is skipped without counting as unreadable.
    for (size_t i = 0; i < std::min<size_t>(hits, kMostFoundRecords); ++i) {
        ZOOM_record record = ZOOM_resultset_record_immediate(z.results, i);
        if (!record || ZOOM_record_error(record, nullptr, nullptr, nullptr)) continue;
        int length = 0;
        const char* bytes = ZOOM_record_get(record, "raw", &length);
        MarcRecord marc;
        QString why;
        // A record counts as unreadable when it has no raw bytes, does not parse as MARC, or
        // yields no title.
        if (bytes && length > 0 && readMarcRecord(QByteArray(bytes, length), marc, why)) {
            CatalogueMedium medium = mediumFromMarc(marc, isbn);
            if (!medium.nazev.isEmpty()) {
                answer.records.push_back({std::move(medium), catalogue.name});
                continue;
            }
        }
        ++unreadable;
    }
    // The note is set only when no record was kept; unreadable > 0 means something came back but
    // was not usable, and otherwise no record could be fetched.
    if (answer.records.empty())
        answer.note = unreadable
                          ? QStringLiteral("%1: katalog odpověděl záznamy, které nejsou ve formátu MARC.").arg(name)
                          : QStringLiteral("%1: záznamy katalogu nelze získat.").arg(name);
    return answer;
}

} // namespace

LookupResult lookUpIsbn(const std::vector<Catalogue>& catalogues, const QString& isbn, const std::atomic<bool>& cancel,
                        const LookupBounds& bounds, const std::function<void(const Catalogue&)>& asking)
{
    LookupResult result;
    // Unparseable text gives empty digits, and isbnForms gives no forms for them, so both end in
    // the one note below.
    const QString digits = isbnDigits(isbn);
    const QStringList forms = isbnForms(digits);
    if (forms.isEmpty()) {
        result.notes << QStringLiteral("\"%1\" není platné ISBN.").arg(isbn.trimmed());
        return result;
    }
    if (catalogues.empty()) {
        result.notes << QStringLiteral("V nastavení není žádný katalog.");
        return result;
    }
    // One deadline spans all the catalogues, so the time a slow one spends is taken from those
    // after it.
    const Clock::time_point wholeDeadline = Clock::now() + milliseconds(bounds.wholeMs);
    for (size_t i = 0; i < catalogues.size(); ++i) {
        const Catalogue& c = catalogues[i];
        if (asking) asking(c);
        // The catalogues get the extracted digits, not the raw text, for their notes and for
        // mediumFromMarc.
        Answer answer = ask(c, digits, forms, bounds, wholeDeadline, cancel);
        // A cancelled run returns the notes gathered so far and no records.
        if (answer.ending == Ending::Cancelled) {
            result.cancelled = true;
            return result;
        }
        // The first catalogue with records wins; the notes from the catalogues before it stay in
        // the result alongside its records.
        if (!answer.records.empty()) {
            result.records = std::move(answer.records);
            return result;
        }
        result.notes << answer.note;
        // A connect or answer timeout moves on to the next catalogue. Once the whole bound has
        // passed, each remaining catalogue gets a note instead of a query.
        if (answer.ending == Ending::WholeTimeout) {
            for (size_t rest = i + 1; rest < catalogues.size(); ++rest)
                result.notes << QStringLiteral("%1: nedotázán, čas hledání vypršel.").arg(where(catalogues[rest]));
            break;
        }
    }
    return result;
}

// The worker's link to the object that started it: cut when the object stops waiting for it.
struct IsbnLookup::Shared {
    // The mutex guards owner, which stays null once the object stops waiting; cancel is read by
    // the worker without the lock.
    std::mutex mutex;
    IsbnLookup* owner = nullptr;
    std::atomic<bool> cancel = false;
};

namespace {

// Runs `step` in the owner's thread, unless the owner has stopped waiting for this run by then.
template <typename Shared, typename Step> void post(const std::shared_ptr<Shared>& shared, Step step)
{
    // The lock is held while the call is queued, so abandon cannot clear owner between the check
    // and the queuing.
    const std::lock_guard lock(shared->mutex);
    if (!shared->owner) return;
    auto* owner = shared->owner;
    QMetaObject::invokeMethod(
        owner,
        [owner, shared, step = std::move(step)]() mutable {
            // A call queued before abandon may still arrive; it runs only when isCurrent accepts
            // this run's block. The lambda holds `shared` so the block lives until then.
            if (owner->isCurrent(shared.get())) step(owner);
        },
        Qt::QueuedConnection);
}

} // namespace

IsbnLookup::IsbnLookup(QObject* parent) : QObject(parent), guard_(new QTimer(this))
{
    guard_->setSingleShot(true);
    // The guard fires only when the worker has not delivered in time. abandon drops the worker's
    // later posts and sets its cancel flag before the timeout result is delivered.
    connect(guard_, &QTimer::timeout, this, [this] {
        LookupResult late;
        late.notes << QStringLiteral("Hledání nebylo dokončeno v čase, který má.");
        abandon();
        finish(std::move(late));
    });
}

IsbnLookup::~IsbnLookup()
{
    // The detached worker may outlive the object; abandon leaves it a set cancel flag and a null
    // owner, so it posts nothing to a destroyed object.
    abandon();
}

void IsbnLookup::abandon()
{
    // Once it has no block, abandon does nothing, so the repeated calls from finish and the
    // destructor are harmless.
    if (!shared_) return;
    const std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
    shared_->cancel = true;
    // Only this object's reference is dropped; the worker keeps the block alive through its own
    // copy.
    shared_.reset();
}

void IsbnLookup::finish(LookupResult result)
{
    // Every ending goes through here: the guard is stopped and the worker cut off, and result_ is
    // stored before finished is emitted so that slots can read it.
    guard_->stop();
    abandon();
    result_ = std::move(result);
    running_ = false;
    emit finished();
}

void IsbnLookup::start(const std::vector<Catalogue>& catalogues, const QString& isbn, const LookupBounds& bounds)
{
    // Any earlier run is cut off first, and each run gets a new block, so a late post from an old
    // run is told apart from the current one.
    abandon();
    result_ = {};
    running_ = true;
    shared_ = std::make_shared<Shared>();
    shared_->owner = this;
    // One second more than lookUpIsbn's own overall deadline, so the guard fires only when the
    // worker overshoots its bound.
    guard_->start(bounds.wholeMs + 1000);
    // The thread takes copies of the catalogues, the ISBN and the bounds because it is detached
    // and may outlive this call and its caller's data.
    std::thread([shared = shared_, catalogues, isbn, bounds] {
        LookupResult result = lookUpIsbn(catalogues, isbn, shared->cancel, bounds, [&](const Catalogue& c) {
            // Each catalogue's name reaches the owner's thread as an asking signal, or is dropped
            // once the run has been abandoned.
            post(shared, [name = c.name](IsbnLookup* owner) { emit owner->asking(name); });
        });
        post(shared, [result = std::move(result)](IsbnLookup* owner) mutable { owner->finish(std::move(result)); });
    }).detach();
}

void IsbnLookup::cancel()
{
    // Without a running look-up there is nothing to cancel. Otherwise the result comes at once,
    // and the worker stops at its next look at the flag.
    if (!running_) return;
    LookupResult cancelled;
    cancelled.cancelled = true;
    finish(std::move(cancelled));
}
