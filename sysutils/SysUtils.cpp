// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

// Converts integers and floating-point numbers to text and back, and dates to text. The parsers
// take the whole text or throw EConvertError with a French message quoting it, so no partial value
// gets out. Floating-point work goes through std::from_chars and std::to_chars, which ignore the
// locale, and the code around them exchanges the decimal separator given in TFormatSettings for
// the point they use.
const char *const SInvalidInteger = "'%s' n'est pas une valeur entière correcte";
const char *const SInvalidFloat = "'%s' n'est pas une valeur en virgule flottante correcte";

const TFormatSettings &FrenchFormatSettings()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const TFormatSettings settings;
    return settings;
}

std::string FormatMessage(const std::string &pattern, const std::string &argument)
{
    std::string result = pattern;
    // Replaces the first "%s" and inserts the argument as it is, so a percent sign in a user's
    // text has no effect.
    const auto at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, argument);
    return result;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int32_t StrToInt(const std::string &text)
{
    const auto fail = [&] { return EConvertError(FormatMessage(SInvalidInteger, text)); };
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches both an empty text and a lone sign. Blanks are refused too, unlike in StrToFloat.
    if (i == text.size())
        throw fail();
    // The magnitude in 64 bits, given up once it passes 2^31 (the magnitude of
    // INT32_MIN, the largest a valid text can have); the sign comes last.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            throw fail();
        value = value * 10 + (text[i] - '0');
        // Testing after each digit keeps the 64-bit value from overflowing, however long the text
        // is.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            throw fail();
    }
    if (negative)
        value = -value;
    // 2147483648 gets through the loop for the sake of "-2147483648"; without the minus it is
    // refused here.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        throw fail();
    return int32_t(value);
}

std::string IntToStr(int32_t value)
{
    return std::to_string(value);
}

double StrToFloat(const std::string &text, const TFormatSettings &settings)
{
    const auto fail = [&] { return EConvertError(FormatMessage(SInvalidFloat, text)); };
    // Leading and trailing blanks are tolerated, as the run-time does.
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos)
        throw fail();
    const std::string body = text.substr(begin, end - begin + 1);

    // Rewrite into the plain form from_chars reads: sign, digits, '.', digits, exponent.
    std::string plain;
    std::size_t i = 0;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
        if (body[i] == '-')
            plain += '-';
        // A plus is dropped because from_chars does not accept one in front of the number.
        ++i;
    }
    // Counts digits on both sides of the separator: with ',' as separator, ",5" and "5," pass but
    // "," alone fails.
    int digits = 0;
    for (; i < body.size() && isDigit(body[i]); ++i, ++digits)
        plain += body[i];
    if (i < body.size() && body[i] == settings.DecimalSeparator) {
        plain += '.';
        for (++i; i < body.size() && isDigit(body[i]); ++i, ++digits)
            plain += body[i];
    }
    if (digits == 0)
        throw fail();
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            plain += body[i++];
        int exponentDigits = 0;
        for (; i < body.size() && isDigit(body[i]); ++i, ++exponentDigits)
            plain += body[i];
        if (exponentDigits == 0)
            throw fail();
    }
    // Anything left over is an error, such as a second separator or a '.' when the settings use
    // ','.
    if (i != body.size())
        throw fail();

    double value = 0;
    const char *first = plain.data();
    const char *last = plain.data() + plain.size();
    // The sign is put back at the end, which also keeps the minus of "-0". Reading *first is
    // valid, as at least one digit was copied.
    if (*first == '-')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // A well-formed number can still be too large for a double, such as "1e999".
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        throw fail();
    return plain[0] == '-' ? -value : value;
}

std::string FloatToStr(double value, const TFormatSettings &settings)
{
    if (value == 0)
        return "0"; // also for -0
    char buffer[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", not
    // 0.30000000000000004.
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::general, 15);
    if (ec != std::errc())
        return "0";
    std::string raw(buffer, ptr);

    // Exponent form "1.5e+20" becomes "1,5E20"; "1e-05" becomes "1E-5".
    std::string mantissa = raw, exponent;
    const auto e = raw.find('e');
    if (e != std::string::npos) {
        mantissa = raw.substr(0, e);
        // to_chars writes a sign after every 'e', so the digits start two places on. The exponent
        // is not zero in this form, so some digit survives the trimming.
        const bool negativeExponent = raw[e + 1] == '-';
        std::string expDigits = raw.substr(e + 2);
        expDigits.erase(0, expDigits.find_first_not_of('0'));
        exponent = std::string("E") + (negativeExponent ? "-" : "") + expDigits;
    }
    for (char &c : mantissa)
        if (c == '.')
            c = settings.DecimalSeparator;
    return mantissa + exponent;
}

std::string DateToStr(int year, int month, int day, const TFormatSettings &settings)
{
    const std::string &f = settings.ShortDateFormat;
    std::string out;
    char buffer[16];
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        // Equal characters are taken as one field, its length choosing the width: for 5 March
        // 2024, "d/mm/yy" gives 5, 03 and 24 around the date separator.
        std::size_t run = 1;
        while (i + run < f.size() && f[i + run] == c)
            ++run;
        if (c == 'd' || c == 'D') {
            std::snprintf(buffer, sizeof buffer, run >= 2 ? "%02d" : "%d", day);
            out += buffer;
        } else if (c == 'm' || c == 'M') {
            std::snprintf(buffer, sizeof buffer, run >= 2 ? "%02d" : "%d", month);
            out += buffer;
        } else if (c == 'y' || c == 'Y') {
            // One or two letters give the year within its century, three or more the full year
            // padded to four digits.
            if (run <= 2)
                std::snprintf(buffer, sizeof buffer, "%02d", year % 100);
            else
                std::snprintf(buffer, sizeof buffer, "%04d", year);
            out += buffer;
        } else if (c == '/') {
            out.append(run, settings.DateSeparator);
        } else {
            // Other characters are copied with their repeats, so literal text in the format
            // survives.
            out.append(run, c);
        }
        i += run;
    }
    return out;
}
