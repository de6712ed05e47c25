#pragma once
// The annual report of the library for a calendar year, counted as the state's annual form for libraries
// (Kult (MK) 12-01) counts it, to be copied into the form row by row: the stock at the year's end, the media
// acquired and discarded in the year and the year's loans with their renewals, each by the report's categories;
// the registered readers (the pupils in the library at the year's end) and the active ones (who borrowed in the
// year), with those under 15 among them; the price of the media bought in the year. Plain values, window-free; the
// report's window shows them as the form's rows, copies them, saves them as CSV and prints them.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct CategoryCounts {
    QString category;      // one of fond::reportCategories(); empty for media without a category
    int64_t stock = 0;     // acquired by the year's end (or on no recorded day) and not discarded by then
    int64_t acquired = 0;  // acquired in the year
    int64_t discarded = 0; // discarded in the year
    int64_t loans = 0;     // lent in the year
    int64_t renewals = 0;  // renewed in the year (those renewed before days were kept: in the year of their loan)
};

struct AnnualReport {
    int year = 0;
    // The six categories of the report in their order, then the media without one (or with a category the
    // report does not know, or loans of media no longer in the library): every medium and loan in one row.
    std::vector<CategoryCounts> categories;
    CategoryCounts total;
    // The pupils in the library at the year's end (added by then, or before days were kept, and not removed
    // since: a pupil removed is gone from the records), and of them those under 15 at the year's end.
    int64_t registered = 0;
    int64_t registeredUnder15 = 0;
    // Pupils who borrowed in the year, each once, by their age at the year's end (31 December): under 15, 15
    // and older, and those whose age is unknown (no birth date, or no longer in the library).
    int64_t readers = 0;
    int64_t under15 = 0;
    int64_t over15 = 0;
    int64_t ageUnknown = 0;
    // Media with no day of acquisition: counted in the stock of every year, in no year's acquisitions.
    int64_t undatedMedia = 0;
    // The price of the media acquired by purchase in the year, in whole Kč, and how many of them have no price.
    int64_t purchases = 0;
    int64_t purchasedWithoutPrice = 0;
};

// The report of the year, all of it from one state of the tables.
AnnualReport annualReport(int year);

// A row of the form as the window, the copy, the CSV file and the print give it.
struct FormRow {
    QString number; // the form's row number ("0102"); kUnconfirmedRow where it is not known for sure; empty for
                    // a heading and for a row that is not the form's own
    QString name;   // as the form names it
    QString value;  // the count; kByHand for what the library keeps by hand; empty for a heading
};
inline const QString kUnconfirmedRow = QStringLiteral("?");
inline const QString kByHand = QStringLiteral("vyplňte ručně");

// "Č. ř.", "Ukazatel", "Hodnota".
QStringList annualFormHeader();
// The form's rows in its order: the stock, the users, the loans, the events and the acquisitions' cost.
std::vector<FormRow> annualFormRows(const AnnualReport& report);
// The header and the rows as one table: the CSV file and the copy.
std::vector<QStringList> annualReportTable(const AnnualReport& report);
