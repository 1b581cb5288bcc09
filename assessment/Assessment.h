// SPDX-License-Identifier: GPL-3.0-or-later
// The assessment computation over the main window's field texts.
//
// Values cross between the steps as field texts: the total is written into
// its field and read back, then the body-fat text and the lean text, and
// the pie takes the numbers read back from those texts.
#pragma once

#include <cstdint>
#include <string>

#include "SysUtils.h"

namespace assessment {

// The three skinfolds in mm and the sex, which the computation reads; the
// total, the body-fat and the lean percentages, which it writes.
enum class Field { Triceps, Subscapular, Suprailiac, Sex, Total, BodyFat, Lean };

// The fields the computation reads and writes, as texts (UTF-8).
class Fields {
public:
    virtual ~Fields() = default;
    virtual std::string text(Field field) const = 0;
    virtual void setText(Field field, const std::string &text) = 0;
};

// The pie series the computation refills.
class PieSeries {
public:
    virtual ~PieSeries() = default;
    virtual void Clear() = 0;
    virtual void Add(double value, const std::string &label, uint32_t color) = 0;
};

inline constexpr const char *FatLabel = "MASSE GRASSE";
inline constexpr const char *LeanLabel = "MASSE NON GRASSE";
inline constexpr uint32_t FatColor = 33023;  // 0x0080FF: orange (red in the low byte)
inline constexpr uint32_t LeanColor = 16512; // 0x004080: brown

// One run. A failed conversion throws EConvertError at that step: what was
// written before it stays, nothing after it happens.
void compute(Fields &fields, PieSeries &series, const TFormatSettings &settings);

} // namespace assessment
