#pragma once
// Amounts of money the desk takes in. A price, a damage fine and the daily increment of a debt each lie
// between 0 and a limit of their own, so that a typo (a minus sign, a few digits too many) can neither
// credit a pupil nor make a debt overflow. An amount outside its range is refused where it is entered or
// used, with a message that names the field.
#include <QString>
#include <cstdint>
#include <optional>

struct MoneyField {
    const char* name; // as the desk labels the field
    int32_t max;      // Kč
};

inline constexpr MoneyField kCena{"Cena", 1'000'000};
inline constexpr MoneyField kPokuta{"Pokuta za poškození", 1'000'000};
inline constexpr MoneyField kDenniPrirustek{"K dluhu denně přičítat", 10'000};

// "<field>: Částka musí být od 0 do <max> Kč!"
QString outOfRange(const MoneyField& field);

bool inRange(const MoneyField& field, double amount);

// True when the text is a whole number outside the field's range; any other text is not judged here.
bool wholeNumberOutOfRange(const MoneyField& field, const QString& text);

// A whole amount of the field: a text that is no whole number raises ConversionError
// "'<text>' is not a valid integer value", a whole number outside the range AppError(outOfRange).
int32_t wholeAmount(const MoneyField& field, const QString& text);

// A price taken as whole Kč, rounded half up: a text that is no number raises ConversionError
// "'<text>' is not a valid integer value", a number outside the range AppError(outOfRange).
int32_t wholePrice(const QString& text);

// A price as Czech writes it: whole or with decimals after a comma ("99,90"), a dash for none ("1.299,-"),
// thousands apart by a dot or a space ("1.299", "1 299"), "Kč" or "CZK" before or after it ("Kč 1.299,00",
// "1 299 Kč"); also a decimal point with one or two decimals ("149.50"), as other systems write it. Read into whole
// Kč by toWholeKc's rounding (half away from zero: "Kč 99,90" is 100). Anything else is no price, never a part of
// one: another currency, a word, "1,299" (a thousand or one crown?), groups not of three digits.
struct PriceReading {
    std::optional<int32_t> kc; // the price in whole Kč; none when the text is no price or is out of range
    bool outOfRange = false;   // a price, but below 0 or above kCena's limit (outOfRange(kCena) says so)
};
enum class CurrencyMark { Optional, Required };
PriceReading readPrice(const QString& text, CurrencyMark mark = CurrencyMark::Optional);
