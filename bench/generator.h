#pragma once
// Makes a library of a given size with realistic Czech data: pupils in classes with their birth dates, media with
// prices, acquisition days and categories of the annual report, and loans spread over the past in every status,
// some still out and some overdue, with debts, some renewed (the older renewals recorded without their day); some
// media discarded.
#include <QDate>
#include <cstdint>

struct LibrarySize {
    int customers = 40;
    int media = 120;
    int loans = 300;
    int openLoans = 25;
    int overdueLoans = 6;
    int debtors = 1;
};

LibrarySize demoSize();
LibrarySize schoolSize();
LibrarySize largeSize();

// Fills the tables of the open database (they must be empty). Loans are dated relative to `today`.
void generateLibrary(const LibrarySize& size, uint32_t seed, const QDate& today);
