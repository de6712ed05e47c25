#include "data/school/statistics.h"

#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/db/query.h"
#include "data/lending/payments.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The months of a period, each by its first day, in order.
class Months {
  public:
    explicit Months(const Period& period)
    {
        if (!period.from.isValid() || !period.to.isValid()) return;
        for (QDate m(period.from.year(), period.from.month(), 1); m <= period.to; m = m.addMonths(1))
            days_.push_back(m);
        first_ = period.from.year() * 12 + period.from.month() - 1;
    }
    const std::vector<QDate>& days() const { return days_; }
    size_t size() const { return days_.size(); }

    // The place of the month of a day as stored ("YYYY-MM-DD"); -1 for none of the months.
    int indexOf(std::string_view day) const
    {
        const auto number = [&](size_t from, size_t length) {
            int n = 0;
            for (size_t i = from; i < from + length; ++i) {
                if (day[i] < '0' || day[i] > '9') return -1;
                n = n * 10 + (day[i] - '0');
            }
            return n;
        };
        if (day.size() < 7 || day[4] != '-') return -1;
        const int year = number(0, 4), month = number(5, 2);
        if (year < 0 || month < 1 || month > 12) return -1;
        const int index = year * 12 + month - 1 - first_;
        return index >= 0 && index < static_cast<int>(days_.size()) ? index : -1;
    }

  private:
    std::vector<QDate> days_;
    int first_ = 0; // year * 12 + month - 1 of the first month
};

QVariantList periodValues(const Period& period)
{
    const auto value = [](const QDate& day) { return day.isValid() ? QVariant(isoDate(day)) : QVariant(); };
    return {value(period.from), value(period.to)};
}

// Amounts by month: the rows of `sql` are a day of the period and an amount.
std::vector<int64_t> sumsByMonth(const QString& sql, const Period& period, const Months& months)
{
    std::vector<int64_t> sums(months.size());
    eachRawRow(sql, periodValues(period), [&](const RawRow& row) {
        const int month = months.indexOf(row.text(0));
        if (month >= 0) sums[month] += row.integer(1);
    });
    return sums;
}

// The titles of the media lent: their names and authors one after another in one run of bytes, so that
// thirty thousand of them cost no allocation each.
class LentTitles {
  public:
    // A name or an author as stored; a missing one (null) comes before every text.
    using Text = std::optional<std::string_view>;

    void add(const RawRow& row, int nazev, int autor, int64_t loans)
    {
        titles_.push_back({bytes_.size(), part(row, nazev), part(row, autor), loans});
    }

    // The titles summed, the most lent first, equal counts by name and author in their byte order.
    std::vector<TitleLoans> top(size_t count) const
    {
        using Key = std::pair<Text, Text>;
        const auto hash = [](const Key& k) {
            const std::hash<Text> text;
            return text(k.first) * 31 + text(k.second);
        };
        std::unordered_map<Key, int64_t, decltype(hash)> byTitle(titles_.size(), hash);
        for (const Lent& t : titles_)
            byTitle[key(t)] += t.loans;
        std::vector<std::pair<Key, int64_t>> summed(byTitle.begin(), byTitle.end());
        const auto last = summed.begin() + static_cast<ptrdiff_t>(std::min(count, summed.size()));
        std::partial_sort(summed.begin(), last, summed.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        std::vector<TitleLoans> top;
        const auto text = [](const Text& t) {
            return t ? QString::fromUtf8(t->data(), static_cast<qsizetype>(t->size())) : QString();
        };
        for (auto t = summed.begin(); t != last; ++t)
            top.push_back({text(t->first.first), text(t->first.second), t->second});
        return top;
    }

  private:
    static constexpr uint32_t kNull = UINT32_MAX;
    struct Lent {
        size_t at;      // where the name starts in the bytes, the author after it
        uint32_t nazev; // its size in bytes, kNull for none
        uint32_t autor;
        int64_t loans;
    };

    uint32_t part(const RawRow& row, int column)
    {
        if (row.isNull(column)) return kNull;
        const std::string_view text = row.text(column);
        bytes_.append(text);
        return static_cast<uint32_t>(text.size());
    }
    std::pair<Text, Text> key(const Lent& t) const
    {
        const std::string_view bytes(bytes_);
        const size_t nazev = t.nazev == kNull ? 0 : t.nazev;
        return {t.nazev == kNull ? Text() : bytes.substr(t.at, nazev),
                t.autor == kNull ? Text() : bytes.substr(t.at + nazev, t.autor)};
    }

    std::string bytes_;
    std::vector<Lent> titles_;
};

// The period's loans of each medium, by the medium's number: the most lent titles.
std::vector<TitleLoans> topTitlesOf(std::vector<int64_t> lentMedia)
{
    std::sort(lentMedia.begin(), lentMedia.end());
    std::vector<std::pair<int64_t, int64_t>> loansOf; // medium, its loans, by medium
    for (const int64_t medium : lentMedia) {
        if (loansOf.empty() || loansOf.back().first != medium) loansOf.emplace_back(medium, 0);
        ++loansOf.back().second;
    }
    if (loansOf.empty()) return {};
    // The numbers of the media lent handed over as one JSON array, the media looked up in their order: one
    // statement rather than one for each medium, and no pass over the media not lent.
    std::string numbers;
    for (const auto& [medium, loans] : loansOf)
        numbers += (numbers.empty() ? "" : ",") + std::to_string(medium);
    LentTitles titles;
    eachRawRow(QStringLiteral("SELECT m.ID_Media, m.Nazev, m.Autor FROM json_each(?) AS j"
                              " CROSS JOIN media AS m ON m.ID_Media = j.value"),
               {QString::fromLatin1("[" + numbers + "]")}, [&](const RawRow& row) {
                   const int64_t id = row.integer(0);
                   const auto medium = std::lower_bound(loansOf.begin(), loansOf.end(), std::pair(id, int64_t(0)));
                   if (medium != loansOf.end() && medium->first == id) titles.add(row, 1, 2, medium->second);
               });
    return titles.top(kTopTitles);
}

} // namespace

Period schoolYearOf(const QDate& day)
{
    const int start = day.month() >= 9 ? day.year() : day.year() - 1;
    return {QDate(start, 9, 1), QDate(start + 1, 8, 31)};
}

LibraryStatistics libraryStatistics(const Period& period, const QDate& today)
{
    LibraryStatistics s;
    s.period = period;
    const Months months(period);
    // All of it from one state of the tables.
    const Transaction reading;

    // The period's loans in one pass: by month, by medium, by the class of the lend with the overdue ones (by
    // pupil where the loan has no class recorded).
    struct PupilLoans {
        int64_t loans = 0;
        int64_t overdue = 0;
        bool found = false;
    };
    std::vector<int64_t> loans(months.size());
    std::vector<int64_t> lentMedia;
    std::map<std::string, ClassLoans> byClass; // by the class as written, no class as empty
    std::unordered_map<int64_t, PupilLoans> pupils;
    PupilLoans unknown; // loans with no pupil's number
    const std::string dnes = isoDate(today).toStdString();
    eachRawRow(QStringLiteral("SELECT Datum_Pujc, ID_Media, ID_Osoby, Ma_Vratit, Datum_Vrac, Trida_Pujc FROM historie"
                              " WHERE Datum_Pujc BETWEEN ? AND ?"),
               periodValues(period), [&](const RawRow& row) {
                   const int month = months.indexOf(row.text(0));
                   if (month >= 0) ++loans[month];
                   if (!row.isNull(1)) lentMedia.push_back(row.integer(1));
                   // Returned after the due date, or still out past it today.
                   const bool overdue =
                       !row.isNull(3) && (row.isNull(4) ? row.text(3) < dnes : row.text(4) > row.text(3));
                   if (!row.isNull(5)) {
                       ClassLoans& c = byClass[std::string(row.text(5))];
                       ++c.loans;
                       c.overdue += overdue;
                       return;
                   }
                   PupilLoans& pupil = row.isNull(2) ? unknown : pupils[row.integer(2)];
                   ++pupil.loans;
                   pupil.overdue += overdue;
               });
    const std::vector<int64_t> fines = sumsByMonth(
        QStringLiteral("SELECT Datum_Vrac, Pokuta FROM historie WHERE Datum_Vrac BETWEEN ? AND ?"), period, months);
    const std::vector<int64_t> paid =
        paymentsRecorded() ? sumsByMonth(QStringLiteral("SELECT Datum, Castka FROM platby WHERE Datum BETWEEN ? AND ?"),
                                         period, months)
                           : std::vector<int64_t>(months.size());
    for (size_t i = 0; i < months.size(); ++i) {
        s.loansPerMonth.push_back({months.days()[i], loans[i]});
        s.money.push_back({months.days()[i], fines[i], paid[i]});
    }

    s.topTitles = topTitlesOf(std::move(lentMedia));

    // A loan without its class counts under the pupil's class now; those of pupils no longer in the library go
    // together.
    if (!pupils.empty())
        eachRawRow(QStringLiteral("SELECT ID_Osoby, Trida FROM zakaznici"), {}, [&](const RawRow& row) {
            const auto pupil = pupils.find(row.integer(0));
            if (pupil == pupils.end()) return;
            ClassLoans& c = byClass[std::string(row.text(1))];
            c.loans += pupil->second.loans;
            c.overdue += pupil->second.overdue;
            pupil->second.found = true;
        });
    for (auto& [trida, c] : byClass) {
        c.trida = QString::fromUtf8(trida.data(), static_cast<qsizetype>(trida.size()));
        s.classes.push_back(c);
    }
    ClassLoans removed{QString(), true, unknown.loans, unknown.overdue};
    for (const auto& [id, pupil] : pupils)
        if (!pupil.found) {
            removed.loans += pupil.loans;
            removed.overdue += pupil.overdue;
        }
    if (removed.loans > 0) s.classes.push_back(removed);
    QCollator natural{QLocale()};
    natural.setNumericMode(true);
    const auto rank = [](const ClassLoans& c) { return c.removed ? 2 : c.trida.isEmpty() ? 1 : 0; };
    std::stable_sort(s.classes.begin(), s.classes.end(), [&](const ClassLoans& a, const ClassLoans& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return natural.compare(a.trida, b.trida) < 0;
    });

    s.firstPayment = firstRecordedPayment();
    return s;
}
