#pragma once
// Text to number conversions that fail the way the desk reports them.
#include <QString>
#include <cstdint>
#include <optional>

// A whole 32-bit number written in decimal, optionally signed; anything else raises
// ConversionError "'<text>' is not a valid integer value".
int32_t toInt(const QString& text);

// The message of a failed whole-number conversion.
QString notAnInteger(const QString& text);

// A number as the program's locale writes it ("199,90") or in its plain decimal form ("199.9").
// Raises ConversionError "'<text>' is not a valid floating point value".
double toNumber(const QString& text);

// A price or amount taken as whole Kč: rounded half up (half away from zero). The program's one rounding of money.
int32_t toWholeKc(const QString& text);
// The same rounding of a number; none when it does not fit 32 bits.
std::optional<int32_t> toWholeKc(double value);

// A number as the program's locale writes it, without a thousands separator, so that it reads back as it
// is shown ("2500,5").
QString numberText(double value);
