#pragma once
// The annual report of the library for a calendar year: the stock at the year's end, the media acquired and
// discarded in the year and the year's loans, each by the report's categories; and the readers, the pupils who
// borrowed in the year, with those under 15 among them. Plain values, window-free; the report's window shows
// them, copies them, saves them as CSV and prints them.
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
};

struct AnnualReport {
    int year = 0;
    // The six categories of the report in their order, then the media without one (or with a category the
    // report does not know, or loans of media no longer in the library): every medium and loan in one row.
    std::vector<CategoryCounts> categories;
    CategoryCounts total;
    // Pupils who borrowed in the year, each once, by their age at the year's end (31 December): under 15, 15
    // and older, and those whose age is unknown (no birth date, or no longer in the library).
    int64_t readers = 0;
    int64_t under15 = 0;
    int64_t over15 = 0;
    int64_t ageUnknown = 0;
    // Media with no day of acquisition: counted in the stock of every year, in no year's acquisitions.
    int64_t undatedMedia = 0;
};

// The report of the year, all of it from one state of the tables.
AnnualReport annualReport(int year);

// The report as tables, as the window shows them and as they are copied, saved and printed: the counts by
// category with their total, and the readers.
QStringList annualCategoryHeader(int year);
std::vector<QStringList> annualCategoryRows(const AnnualReport& report);
QStringList annualReaderHeader();
std::vector<QStringList> annualReaderRows(const AnnualReport& report);
// Both tables in one, the readers' table below the other after an empty line: the CSV file and the copy.
std::vector<QStringList> annualReportTable(const AnnualReport& report);
