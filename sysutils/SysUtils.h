// SPDX-License-Identifier: GPL-3.0-or-later
// Text/number conversions with the platform's French run-time messages.
// Standard C++ only: the assessment core uses them without Qt.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A conversion that cannot read its text. The message is the user's text.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string &message) : std::runtime_error(message) {}
};

// The regional conventions the conversions follow. The program hands the
// French value to every conversion; nothing reads the process locale.
struct TFormatSettings {
    char DecimalSeparator = ',';
    char DateSeparator = '/';
    std::string ShortDateFormat = "dd/mm/yyyy";
};

const TFormatSettings &FrenchFormatSettings();

// Integer reading: optional sign and decimal digits, signed 32-bit range.
int32_t StrToInt(const std::string &text);
// Integer writing: decimal digits, a minus sign when negative.
std::string IntToStr(int32_t value);
// Number reading with the settings' decimal separator.
double StrToFloat(const std::string &text, const TFormatSettings &settings);
// Number writing in the general format: at most 15 significant digits,
// no trailing zeros, no bare separator, no thousands separators.
std::string FloatToStr(double value, const TFormatSettings &settings);
// A date written with the settings' short date pattern (d, dd, m, mm, yy, yyyy
// and the date separator "/").
std::string DateToStr(int year, int month, int day, const TFormatSettings &settings);

// "%s" replaced by the argument, as the run-time formats its messages.
std::string FormatMessage(const std::string &pattern, const std::string &argument);

extern const char *const SInvalidInteger; // "'%s' n'est pas une valeur entière correcte"
extern const char *const SInvalidFloat;   // "'%s' n'est pas une valeur en virgule flottante correcte"
