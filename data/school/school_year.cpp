/*
 * Plans and applies the turn of a school year over the customers. planSchoolYear groups the
 * customers by class, tags each class with promoteClass, sorts the classes in school order, then
 * lists every pupil of a leaving class with his debt, open loans and reservations.
 * schoolYearCounts turns a plan into counts without writing anything. applySchoolYear makes a
 * backup, then in one transaction builds the plan anew, deletes or moves the leavers, re-holds
 * freed copies, moves the classes up, and records the turn in knihovna, which lastSchoolYearTurn
 * reads back.
 */
#include "data/school/school_year.h"

#include "data/base/dates.h"
#include "data/base/status_words.h"
#include "data/db/query.h"
#include "data/lending/reservations.h"
#include "data/library/backups.h"
#include "data/library/loan_settings.h"
#include "data/school/class_names.h"
#include <algorithm>
#include <map>

namespace {

// Classes in the order of the school: by grade, then by letter; the others after them, by name.
bool schoolOrder(const ClassRow& a, const ClassRow& b)
{
    const bool aAlone = a.promotion.kind == ClassPromotion::Kind::LeftAlone;
    const bool bAlone = b.promotion.kind == ClassPromotion::Kind::LeftAlone;
    // When exactly one of the two is left alone, the other comes first, so every left-alone class
    // sorts after all graded ones.
    if (aAlone != bAlone) return bAlone;
    if (!aAlone) {
        // The dereference relies on promoteClass: it gives a kind other than LeftAlone only to a
        // name that parsed.
        const int aGrade = parseClassName(a.trida)->grade;
        const int bGrade = parseClassName(b.trida)->grade;
        if (aGrade != bGrade) return aGrade < bGrade;
    }
    // Equal grades, or two left-alone classes, fall back to the trimmed text, so "5.A" sorts
    // before "5.B".
    return QString::localeAwareCompare(a.trida.trimmed(), b.trida.trimmed()) < 0;
}

// The titles of the media each customer has out, in the order they are due.
std::map<int32_t, QStringList> openLoanTitles()
{
    Query q;
    q.setSql({QStringLiteral("SELECT historie.ID_Osoby, media.Nazev FROM historie"),
              QStringLiteral("LEFT JOIN media ON historie.ID_Media = media.ID_Media"),
              QStringLiteral("WHERE historie.Stav IN (:ParVypujceno, :ParNevraceno) ORDER BY historie.Ma_Vratit")});
    q.setText(QStringLiteral("ParVypujceno"), stav::Vypujceno);
    q.setText(QStringLiteral("ParNevraceno"), stav::Nevraceno);
    q.open();
    std::map<int32_t, QStringList> titles;
    for (int row = 1; row <= q.recordCount(); ++row) {
        q.moveTo(row);
        // Rows come in Ma_Vratit order, so each customer's list grows in due order.
        titles[q.integer(QStringLiteral("ID_Osoby"))] << q.text(QStringLiteral("Nazev"));
    }
    return titles;
}

// The titles each customer has reserved, in the order he reserved them.
std::map<int32_t, QStringList> reservedTitles()
{
    std::map<int32_t, QStringList> titles;
    eachRow(QStringLiteral("SELECT ID_Osoby, Nazev FROM rezervace ORDER BY ID_Rezervace"), {},
            [&](const QVariantList& row) { titles[row[0].toInt()] << row[1].toString(); });
    return titles;
}

} // namespace

ClassPromotion promoteClass(const QString& trida, int lastGrade)
{
    std::optional<ClassName> name = parseClassName(trida);
    // With lastGrade 9, "0.A", "10.A" and an unparsed name all give the default LeftAlone.
    if (!name || name->grade < 1 || name->grade > lastGrade) return {};
    if (name->grade == lastGrade) return {ClassPromotion::Kind::Leaves, {}};
    ++name->grade;
    // "5.A" with lastGrade 9 becomes grade 6 and is written back by classText.
    return {ClassPromotion::Kind::MovesUp, classText(*name)};
}

int schoolYearOfTurn(const QDate& day)
{
    // A turn on 31 March 2027 gives 2026; one on 1 April 2027 gives 2027.
    return day.month() >= 4 ? day.year() : day.year() - 1;
}

QString schoolYearText(int schoolYear)
{
    return QStringLiteral("%1/%2").arg(schoolYear).arg(schoolYear + 1);
}

std::optional<SchoolYearTurn> lastSchoolYearTurn()
{
    Query q;
    q.setSql({QStringLiteral("SELECT Skolni_Rok, Skolni_Rok_Proveden, Skolni_Rok_Zaloha FROM knihovna"),
              QStringLiteral("WHERE Skolni_Rok IS NOT NULL")});
    q.open();
    // No row with Skolni_Rok set means no turn has been recorded yet.
    if (q.isEmpty()) return std::nullopt;
    return SchoolYearTurn{q.integer(QStringLiteral("Skolni_Rok")),
                          QDateTime::fromString(q.text(QStringLiteral("Skolni_Rok_Proveden")), Qt::ISODate),
                          q.text(QStringLiteral("Skolni_Rok_Zaloha"))};
}

QString leaversClass(const QDate& day)
{
    return QStringLiteral("Absolventi %1").arg(day.year());
}

SchoolYearPlan planSchoolYear(int lastGrade)
{
    SchoolYearPlan plan;
    Query classes;
    // One row per distinct Trida, with the number of customers in it.
    classes.setSql({QStringLiteral("SELECT Trida, count(*) AS Pocet FROM zakaznici GROUP BY Trida")});
    classes.open();
    for (int row = 1; row <= classes.recordCount(); ++row) {
        classes.moveTo(row);
        const QString trida = classes.text(QStringLiteral("Trida"));
        plan.classes.push_back({trida, classes.integer(QStringLiteral("Pocet")), promoteClass(trida, lastGrade)});
    }
    std::sort(plan.classes.begin(), plan.classes.end(), schoolOrder);

    // Both maps are loaded once and then looked up for each leaver, instead of running a query per
    // pupil.
    const std::map<int32_t, QStringList> loans = openLoanTitles();
    const std::map<int32_t, QStringList> reserved = reservedTitles();
    Query pupils;
    pupils.setSql({QStringLiteral("SELECT ID_Osoby, Prijmeni, Jmeno, Trida, Dluhy FROM zakaznici"),
                   QStringLiteral("WHERE Trida = :ParTrida ORDER BY Prijmeni, Jmeno")});
    for (const ClassRow& c : plan.classes) {
        if (c.promotion.kind != ClassPromotion::Kind::Leaves) continue;
        // The one prepared query is reused for each leaving class: it is closed before the new
        // class is bound.
        pupils.close();
        pupils.setText(QStringLiteral("ParTrida"), c.trida);
        pupils.open();
        for (int row = 1; row <= pupils.recordCount(); ++row) {
            pupils.moveTo(row);
            Leaver l;
            l.idOsoby = pupils.integer(QStringLiteral("ID_Osoby"));
            l.prijmeni = pupils.text(QStringLiteral("Prijmeni"));
            l.jmeno = pupils.text(QStringLiteral("Jmeno"));
            l.trida = c.trida;
            l.dluhy = pupils.integer(QStringLiteral("Dluhy"));
            // A leaver with no loans or reservations keeps empty lists, so removable() depends
            // only on his debt.
            if (const auto out = loans.find(l.idOsoby); out != loans.end()) l.openLoans = out->second;
            if (const auto r = reserved.find(l.idOsoby); r != reserved.end()) l.reserved = r->second;
            plan.leavers.push_back(l);
        }
    }
    // Those who owe something first: they are the ones to chase before they leave.
    std::stable_partition(plan.leavers.begin(), plan.leavers.end(), [](const Leaver& l) { return !l.removable(); });
    return plan;
}

SchoolYearResult schoolYearCounts(const SchoolYearPlan& plan, bool removeFreeLeavers)
{
    SchoolYearResult counts;
    for (const ClassRow& c : plan.classes) {
        if (c.promotion.kind == ClassPromotion::Kind::MovesUp) counts.movedUp += c.pupils;
        // Leaving classes are not counted here. Their pupils are counted one by one below as
        // removed or staying.
        if (c.promotion.kind == ClassPromotion::Kind::LeftAlone) counts.leftAlone += c.pupils;
    }
    for (const Leaver& l : plan.leavers) {
        const bool removed = removeFreeLeavers && l.removable();
        // With removeFreeLeavers false, every leaver counts as staying.
        ++(removed ? counts.removed : counts.staying);
        // The whole list is appended, one title for each reservation, so the same title may appear
        // twice.
        if (removed) counts.reservationsEnded << l.reserved;
    }
    return counts;
}

QString reservationsEndedText(const QStringList& titles)
{
    if (titles.isEmpty()) return {};
    QString text = QStringLiteral("Zrušené rezervace vyřazených žáků: %1").arg(titles.size());
    // Three titles give "…: 3 („A“, „B“, „C“)"; six give only the count.
    if (titles.size() <= 5) {
        QStringList quoted;
        for (const QString& t : titles)
            quoted << QStringLiteral("„%1“").arg(t);
        text += QStringLiteral(" (%1)").arg(quoted.join(QStringLiteral(", ")));
    }
    return text;
}

SchoolYearResult applySchoolYear(int lastGrade, bool removeFreeLeavers)
{
    // The backup is made before the transaction opens, so it holds the state before the turn. Its
    // path is recorded below.
    const BackupFile backup = makeBackup(BackupKind::BeforeSchoolYear);
    const int holdDays = readLoanSettings().holdDays;
    const QTime now = QTime::currentTime();
    // The time is cut to whole seconds.
    const QDateTime made(today(), QTime(now.hour(), now.minute(), now.second()));
    Transaction transaction;
    // The plan is made inside the transaction, so it matches the rows it changes.
    const SchoolYearPlan plan = planSchoolYear(lastGrade);
    Query q;
    // The leavers first, so that the grade moving up into their class never meets them there.
    for (const Leaver& l : plan.leavers) {
        if (removeFreeLeavers && l.removable()) {
            q.setSql({QStringLiteral("DELETE FROM zakaznici WHERE ID_Osoby = :ParIdOsoby")});
        } else {
            q.setSql({QStringLiteral("UPDATE zakaznici SET Trida = :ParTrida WHERE ID_Osoby = :ParIdOsoby")});
            // Every leaver who stays goes to one class named by this year, for example "Absolventi
            // 2027".
            q.setText(QStringLiteral("ParTrida"), leaversClass(today()));
        }
        q.setInt(QStringLiteral("ParIdOsoby"), l.idOsoby);
        q.exec();
    }
    // A copy that was held for a pupil removed is held for the next pupil waiting for its title.
    holdFreeCopiesWithin(holdDays);
    // Then from the highest grade down: each class moves into one that has moved on already.
    q.setSql({QStringLiteral("UPDATE zakaznici SET Trida = :ParNovaTrida WHERE Trida = :ParTrida")});
    // The classes run in reverse school order. For example, 8.A becomes 9.A before 7.A becomes
    // 8.A; in the other order, the former 7.A pupils would be moved twice. Left-alone classes come
    // first in this direction and are skipped.
    for (auto c = plan.classes.rbegin(); c != plan.classes.rend(); ++c) {
        if (c->promotion.kind != ClassPromotion::Kind::MovesUp) continue;
        q.setText(QStringLiteral("ParNovaTrida"), c->promotion.next);
        q.setText(QStringLiteral("ParTrida"), c->trida);
        q.exec();
    }
    // There is no WHERE clause, so every row of knihovna takes the turn.
    q.setSql({QStringLiteral("UPDATE knihovna SET Skolni_Rok = :ParSkolniRok, Skolni_Rok_Proveden = :ParProveden,"),
              QStringLiteral(" Skolni_Rok_Zaloha = :ParZaloha")});
    q.setInt(QStringLiteral("ParSkolniRok"), schoolYearOfTurn(made.date()));
    q.setText(QStringLiteral("ParProveden"), made.toString(Qt::ISODate));
    q.setText(QStringLiteral("ParZaloha"), backup.path);
    q.exec();
    transaction.commit();
    // The counts come from the same plan that was applied.
    return schoolYearCounts(plan, removeFreeLeavers);
}
