#include "bench/generator.h"

#include "data/base/errors.h"
#include "data/base/status_words.h"
#include "data/base/stock_words.h"
#include "data/db/search_index.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <algorithm>
#include <random>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <vector>

LibrarySize demoSize()
{
    return {40, 120, 300, 25, 6, 1};
}
LibrarySize schoolSize()
{
    return {2000, 20000, 100000, 1000, 300, 40};
}
LibrarySize largeSize()
{
    return {20000, 200000, 1000000, 10000, 3000, 400};
}

namespace {

const std::vector<std::pair<std::string, std::string>> kSurnames = {
    {"Novák", "Nováková"},       {"Svoboda", "Svobodová"},     {"Novotný", "Novotná"},   {"Dvořák", "Dvořáková"},
    {"Černý", "Černá"},          {"Procházka", "Procházková"}, {"Kučera", "Kučerová"},   {"Veselý", "Veselá"},
    {"Horák", "Horáková"},       {"Němec", "Němcová"},         {"Pokorný", "Pokorná"},   {"Marek", "Marková"},
    {"Pospíšil", "Pospíšilová"}, {"Hájek", "Hájková"},         {"Jelínek", "Jelínková"}, {"Král", "Králová"},
    {"Růžička", "Růžičková"},    {"Beneš", "Benešová"},        {"Fiala", "Fialová"},     {"Sedláček", "Sedláčková"},
    {"Doležal", "Doležalová"},   {"Zeman", "Zemanová"},        {"Kolář", "Kolářová"},    {"Navrátil", "Navrátilová"},
    {"Čermák", "Čermáková"},     {"Urban", "Urbanová"},        {"Vaněk", "Vaňková"},     {"Blažek", "Blažková"},
    {"Kříž", "Křížová"},         {"Kovář", "Kovářová"},        {"Bartoš", "Bartošová"},  {"Vlček", "Vlčková"},
    {"Polák", "Poláková"},       {"Musil", "Musilová"},        {"Šimek", "Šimková"},     {"Štěpánek", "Štěpánková"},
};
const std::vector<std::string> kBoys = {"Jakub", "Jan",   "Tomáš", "Matěj", "Adam",   "Vojtěch", "Ondřej", "Lukáš",
                                        "Filip", "David", "Šimon", "Petr",  "Martin", "Jiří",    "Štěpán", "Dominik"};
const std::vector<std::string> kGirls = {"Tereza", "Eliška",  "Anna",     "Karolína", "Adéla",    "Natálie", "Kateřina",
                                         "Lucie",  "Barbora", "Kristýna", "Klára",    "Veronika", "Žaneta",  "Markéta"};
const std::vector<std::string> kTowns = {"Brno",   "Kuřim",        "Tišnov",  "Modřice",  "Šlapanice",
                                         "Rosice", "Židlochovice", "Blansko", "Ivančice", "Řečkovice"};
const std::vector<std::string> kTitleWords1 = {"Tajemství", "Cesta",  "Příběh",        "Ostrov", "Poklad",
                                               "Léto",      "Zima",   "Kniha",         "Píseň",  "Hrad",
                                               "Stíny",     "Hvězdy", "Dobrodružství", "Legenda"};
const std::vector<std::string> kTitleWords2 = {
    "starého mlýna", "do neznáma",   "ztraceného času", "pokladů",       "u řeky",    "na horách", "malého prince",
    "Šumavy",        "pod Ještědem", "černé věže",      "dračího údolí", "bez konce", "z Bohemie", "čarodějů"};
const std::vector<std::string> kAuthors = {"Karel Čapek",    "Božena Němcová",  "Jaroslav Foglar", "Josef Lada",
                                           "Eduard Petiška", "Jan Werich",      "Ondřej Sekora",   "Zdeněk Miler",
                                           "Alois Jirásek",  "Jiří Trnka",      "Václav Čtvrtek",  "Jiří Žáček",
                                           "Petr Šabach",    "Markéta Baňková", "Bohumil Říha",    "Helena Šmahelová"};
const std::vector<std::string> kGenres = {"pohádka", "dobrodružná", "detektivka", "poezie", "naučná",
                                          "fantasy", "historická",  "hudba",      "film",   "encyklopedie"};
const std::vector<std::string> kPublishers = {"Albatros", "Fragment",  "Mladá fronta", "Grada", "Portál",
                                              "Argo",     "Supraphon", "Bontonfilm",   "Host",  "Euromedia"};

class Inserter {
  public:
    Inserter(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
    }
    ~Inserter() { sqlite3_finalize(stmt_); }
    Inserter& text(int i, const std::string& v)
    {
        sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Inserter& integer(int i, long long v)
    {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Inserter& null(int i)
    {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    void run()
    {
        if (sqlite3_step(stmt_) != SQLITE_DONE) fail();
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

  private:
    [[noreturn]] void fail() { throw DbError(QString::fromUtf8(sqlite3_errmsg(db_))); }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        throw DbError(text);
    }
}

std::string iso(const QDate& d)
{
    return d.toString(Qt::ISODate).toStdString();
}

} // namespace

void generateLibrary(const LibrarySize& size, uint32_t seed, const QDate& today)
{
    sqlite3* db = *static_cast<sqlite3**>(QSqlDatabase::database().driver()->handle().data());
    std::mt19937 rng(seed);
    const auto pick = [&](const auto& list) -> const auto&
    {
        return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
    };
    const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The stock's data (acquisition, category, discarding) and the gaps in the pupils' birth dates are drawn
    // from a generator of their own, so that the pupils, media and loans stay those the seed always gave.
    std::mt19937 stockRng(seed ^ 0x28F0ADu);
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(stockRng) < percent; };
    const auto stockBetween = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(stockRng); };
    const auto str = [](const QString& text) { return text.toStdString(); };

    const int debtorStride = std::max(1, size.customers / std::max(1, size.debtors));
    const auto debtorId = [&](int k) { return 1 + k * debtorStride; };

    exec(db, "BEGIN");
    {
        Inserter customer(
            db, "INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Bydliste, Datum_Naroz, Email, SMTP, Dluhy, Pridano)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)");
        // A pupil was added when he started school: on 1 September of the year he came into the first grade.
        const int schoolYear = today.month() >= 9 ? today.year() : today.year() - 1;
        for (int i = 0; i < size.customers; ++i) {
            const int grade = between(1, 9);
            const bool girl = between(0, 1) == 1;
            const auto& surname = pick(kSurnames);
            const std::string last = girl ? surname.second : surname.first;
            const std::string first = girl ? pick(kGirls) : pick(kBoys);
            const std::string klass =
                std::to_string(grade) + "." + std::string(1, static_cast<char>('A' + between(0, 2)));
            // Born in the twelve months before the September in which the class started school at six; a few
            // pupils repeated a year, and a few have no birth date recorded.
            const int month = between(1, 12), day = between(1, 28);
            const int started = schoolYear - grade + 1 - (chance(3) ? 1 : 0);
            const QDate born(month >= 9 ? started - 7 : started - 6, month, day);
            const bool bornKnown = !chance(2);
            const std::string mail =
                QString::fromStdString(first + "." + last + std::to_string(i + 1) + "@skola.example")
                    .toLower()
                    .normalized(QString::NormalizationForm_KD)
                    .remove(QRegularExpression(QStringLiteral("[^a-z0-9.@]")))
                    .toStdString();
            customer.text(1, klass).text(2, last).text(3, first).text(4, pick(kTowns)).text(6, mail);
            if (bornKnown)
                customer.text(5, iso(born));
            else
                customer.null(5);
            customer.null(7).text(8, iso(QDate(schoolYear - grade + 1, 9, 1))).run();
        }
        Inserter medium(db, "INSERT INTO media (Nazev, Autor, Druh, Zanr, Vydal, Cena, Stav, Pridano, Ziskano, Nabyti,"
                            " Rok_Vydani, Kategorie) VALUES (?, ?, ?, ?, ?, ?, 'Nepůjčeno', ?, ?, ?, ?, ?)");
        std::vector<int> prices(size.media + 1, 0);
        std::vector<QDate> acquired(size.media + 1); // invalid: none recorded
        for (int i = 0; i < size.media; ++i) {
            const int kind = between(0, 9);
            const std::string druh = kind < 7 ? "Kniha" : kind < 9 ? "CD" : "DVD";
            std::string title = pick(kTitleWords1) + " " + pick(kTitleWords2);
            if (size.media > 200) title += " " + std::to_string(i / 196 + 1);
            prices[i + 1] = druh == "Kniha" ? between(8, 45) * 10 : between(15, 60) * 10;
            medium.text(1, title)
                .text(2, pick(kAuthors))
                .text(3, druh)
                .text(4, pick(kGenres))
                .text(5, pick(kPublishers));
            // Media were added over the past ten years, in the order of their numbers.
            const QDate added = today.addDays(-3650LL * (size.media - 1 - i) / size.media);
            medium.integer(6, prices[i + 1]).text(7, iso(added));
            // The stock: most media acquired on the day they were added, mostly bought, a few with no day recorded;
            // a category of the report by the kind (a CD sound, a DVD video, a book fiction or non-fiction, mostly
            // for children), a few without one.
            if (chance(5)) {
                medium.null(8).null(9);
            } else {
                acquired[i + 1] = added;
                const int way = stockBetween(0, 19);
                medium.text(8, iso(added))
                    .text(9, str(way < 15   ? fond::Nakup
                                 : way < 18 ? fond::Dar
                                 : way < 19 ? fond::Vymena
                                            : fond::Jiny));
            }
            if (chance(5))
                medium.null(10);
            else
                medium.integer(10, added.year() - stockBetween(0, 12));
            const bool children = chance(70);
            const bool nonFiction = chance(30);
            const QString category = druh == "CD"    ? fond::Zvukove
                                     : druh == "DVD" ? fond::Obrazove
                                     : nonFiction    ? (children ? fond::NaucnaDeti : fond::NaucnaDospeli)
                                                     : (children ? fond::KrasnaDeti : fond::KrasnaDospeli);
            if (chance(4))
                medium.null(11);
            else
                medium.text(11, str(category));
            medium.run();
        }
        // Returned loans over the past years, then the open ones; each medium is out at most once.
        Inserter loan(db, "INSERT INTO historie (ID_Osoby, ID_Media, Datum_Pujc, Ma_Vratit, Datum_Vrac, Stav, Pokuta)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?)");
        const int returned = std::max(0, size.loans - size.openLoans);
        std::vector<QDate> lastReturn(size.media + 1); // of each medium, for the day it can be discarded
        std::vector<bool> wasDestroyed(size.media + 1, false), isLent(size.media + 1, false);
        const int spanDays = size.loans > 10000 ? 3650 : 365;
        // Of a thousand returns: 820 in time, 150 late, 15 damaged, 15 destroyed (each in time or late).
        for (int i = 0; i < returned; ++i) {
            const QDate lent = today.addDays(-between(20, spanDays));
            const QDate due = lent.addDays(14);
            const int roll = between(0, 999);
            const bool damaged = roll >= 970 && roll < 985;
            const bool destroyed = roll >= 985;
            const bool isLate = (roll >= 820 && roll < 970) || ((damaged || destroyed) && roll % 2 == 1);
            const int late = isLate ? between(1, 12) : 0;
            const QDate back = late ? due.addDays(late) : lent.addDays(between(1, 14));
            const int mediumId = between(1, size.media);
            std::string stav = late ? "Opožděně" : "OK";
            int fine = late; // one Kč a day, the factory increment
            if (damaged) stav = late ? "Poškozeno&Opožděně" : "Poškozeno", fine += between(2, 10) * 10;
            if (destroyed) stav = late ? "Zničeno&Opožděně" : "Zničeno", fine += prices[mediumId];
            loan.integer(1, between(1, size.customers)).integer(2, mediumId);
            if (!lastReturn[mediumId].isValid() || back > lastReturn[mediumId]) lastReturn[mediumId] = back;
            wasDestroyed[mediumId] = wasDestroyed[mediumId] || destroyed;
            loan.text(3, iso(lent)).text(4, iso(due)).text(5, iso(back)).text(6, stav).integer(7, fine).run();
        }
        Inserter lend(db, "UPDATE media SET Stav = 'Vypůjčeno' WHERE ID_Media = ?");
        const int stride = std::max(1, size.media / std::max(1, size.openLoans));
        for (int i = 0; i < size.openLoans && i < size.media; ++i) {
            const int mediumId = 1 + (i * stride) % size.media;
            const bool overdue = i < size.overdueLoans;
            // Due in 2 to 14 days, or overdue by 1 to 10 days (the accrual has marked those already).
            const QDate lent = overdue ? today.addDays(-between(15, 24)) : today.addDays(-between(0, 12));
            const QDate due = lent.addDays(14);
            const int borrower = overdue ? debtorId(i % std::max(1, size.debtors)) : between(1, size.customers);
            loan.integer(1, borrower).integer(2, mediumId).text(3, iso(lent)).text(4, iso(due));
            loan.null(5).text(6, overdue ? "Nevráceno" : "Vypůjčeno").null(7).run();
            lend.integer(1, mediumId).run();
            isLent[mediumId] = true;
        }
        // Each loan in the class its pupil is in, as the desk records it at the lend.
        exec(db, "UPDATE historie SET Trida_Pujc ="
                 " (SELECT Trida FROM zakaznici z WHERE z.ID_Osoby = historie.ID_Osoby)");
        exec(db, "UPDATE media SET Stav = 'Zničeno' WHERE Stav = 'Nepůjčeno' AND ID_Media IN"
                 " (SELECT ID_Media FROM historie WHERE Stav LIKE 'Zni%')");
        // Discarded: most media destroyed at a return, and a few worn out, lost or out of date, none of them lent;
        // each some days after it was acquired and last returned, numbered in the order of the days.
        std::vector<std::tuple<QDate, int, QString>> discards;
        for (int id = 1; id <= size.media; ++id) {
            const bool worn = chance(3);
            if (isLent[id] || !(worn || (wasDestroyed[id] && chance(80)))) continue;
            const QDate from = std::max(acquired[id].isValid() ? acquired[id] : today.addYears(-12), lastReturn[id]);
            const QDate day = std::min(today, from.addDays(stockBetween(1, 400)));
            const int reason = stockBetween(0, 9);
            discards.emplace_back(day, id,
                                  !worn        ? fond::Poskozeni
                                  : reason < 6 ? fond::Opotrebeni
                                  : reason < 8 ? fond::Ztrata
                                  : reason < 9 ? fond::Duplicita
                                               : fond::Neaktualnost);
        }
        std::sort(discards.begin(), discards.end());
        Inserter discard(db, "INSERT INTO ubytky (ID_Media, Vyrazeno, Duvod) VALUES (?, ?, ?)");
        Inserter discarded(db, "UPDATE media SET Stav = ? WHERE ID_Media = ?");
        for (const auto& [day, id, reason] : discards) {
            discard.integer(1, id).text(2, iso(day)).text(3, str(reason)).run();
            discarded.text(1, str(stav::Vyrazeno)).integer(2, id).run();
        }
        // The debtors hold the overdue loans and owe for them; some have paid before.
        exec(db,
             "UPDATE zakaznici SET Dluhy = 5 * (SELECT count(*) FROM historie h WHERE h.ID_Osoby = zakaznici.ID_Osoby"
             " AND h.Stav = 'Nevráceno')");
        Inserter debt(db, "UPDATE zakaznici SET Dluhy = Dluhy + ?, Dluhy_zapl = ? WHERE ID_Osoby = ?");
        for (int k = 0; k < size.debtors; ++k)
            debt.integer(1, between(1, 30) * 5).integer(2, between(0, 20) * 10).integer(3, debtorId(k)).run();
        // What they paid, recorded on a day of the past year.
        Inserter payment(db,
                         "INSERT INTO platby (ID_Osoby, Datum, Castka) SELECT ID_Osoby, ?, Dluhy_zapl FROM zakaznici"
                         " WHERE ID_Osoby = ? AND Dluhy_zapl > 0");
        for (int k = 0; k < size.debtors; ++k)
            payment.text(1, iso(today.addDays(-between(1, 365)))).integer(2, debtorId(k)).run();

        // Renewals of a fifth of the loans returned in time, once or twice, each on a day between the lend and the
        // return (the due date moved to the last one plus the loan period). Those of loans lent more than half a
        // year ago were made before the days of renewals were kept: recorded without a day. From a generator of
        // their own, so that everything above stays what the seed always gave.
        std::mt19937 renewRng(seed ^ 0x9E3779B9u);
        const auto renewBetween = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(renewRng); };
        std::vector<std::tuple<int64_t, QDate, QDate, QDate>> inTime; // loan, lent, due, returned
        {
            sqlite3_stmt* q = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT ID_Vypujcky, Datum_Pujc, Ma_Vratit, Datum_Vrac FROM historie WHERE Stav = 'OK'"
                               " ORDER BY ID_Vypujcky",
                               -1, &q, nullptr);
            const auto day = [&](int column) {
                return QDate::fromString(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, column))), Qt::ISODate);
            };
            while (sqlite3_step(q) == SQLITE_ROW)
                inTime.emplace_back(sqlite3_column_int64(q, 0), day(1), day(2), day(3));
            sqlite3_finalize(q);
        }
        Inserter renewal(db, "INSERT INTO prodlouzeni (ID_Vypujcky, Datum) VALUES (?, ?)");
        Inserter renewed(db, "UPDATE historie SET Prodlouzeni = ?, Predchozi_Termin = ?, Ma_Vratit = ? WHERE"
                             " ID_Vypujcky = ?");
        const QDate keptSince = today.addDays(-182);
        for (const auto& [id, lent, due, back] : inTime) {
            const int span = static_cast<int>(lent.daysTo(back));
            if (renewBetween(0, 4) != 0 || span < 2) continue;
            const int wanted = renewBetween(1, 2);
            QDate previous = due, dueNow = due, last = lent;
            int times = 0;
            for (; times < wanted && last < back; ++times) {
                last = last.addDays(renewBetween(1, static_cast<int>(last.daysTo(back))));
                renewal.integer(1, id);
                if (lent < keptSince)
                    renewal.null(2);
                else
                    renewal.text(2, iso(last));
                renewal.run();
                previous = dueNow;
                dueNow = std::max(dueNow, last.addDays(14));
            }
            renewed.integer(1, times).text(2, iso(previous)).text(3, iso(dueNow));
            renewed.integer(4, id).run();
        }
    }
    exec(db, "COMMIT");
    // The library comes with its search indexes made.
    refreshSearchIndexes();
}
