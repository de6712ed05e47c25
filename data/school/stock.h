#pragma once
// The stock as the registers count it: how a medium was acquired, its category for the annual report, the
// legal reasons for discarding one, the discarding itself, and the lines of the accession register (media in
// the order they were acquired) and of the withdrawal register (media discarded, numbered as discarded).
#include "data/base/stock_words.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

struct Discarding {
    int32_t idMedia = 0;
    QDate date;
    QString reason; // one of fond::discardReasons()
    QString note;   // required with fond::JinyDuvod
};

// Discards the medium in one transaction: its status becomes "Vyřazeno", its loans stay, and it gets the next
// number of the withdrawal register. Refused, with the Czech reason and nothing written, when the medium is
// gone, lent, discarded already, or the reason, the note or the date (none, or after today) is wrong.
[[nodiscard]] std::optional<QString> discardMedium(const Discarding& discarding);
// Several media discarded so, all or none: the first refusal is returned and nothing is written.
[[nodiscard]] std::optional<QString> discardMedia(const std::vector<Discarding>& discardings);

// The medium of a loan (0 when the loan is not recorded).
int32_t mediumOfLoan(int32_t idVypujcky);

// The media of a period's registers, each with what its line shows.
struct AccessionLine {
    QString number; // the medium's code: the number written in it
    QDate acquired;
    QString way; // "neuvedeno" when none is recorded
    QString author, title, publisher, year;
    double price = 0;
};
struct WithdrawalLine {
    int64_t number = 0; // of the withdrawal register
    QDate discarded;
    QString reason; // with its note: "jiný důvod: ..."
    QString code, author, title;
    double price = 0;
};
// The media acquired from `from` to `to` (both included), in the order of acquisition (the day, then the key).
std::vector<AccessionLine> accessionRegister(const QDate& from, const QDate& to);
// The media discarded from `from` to `to`, in the order of the register's numbers.
std::vector<WithdrawalLine> withdrawalRegister(const QDate& from, const QDate& to);
// How many media have no day of acquisition (and so are in no period's accession register).
int64_t mediaWithoutAcquisitionDay();
