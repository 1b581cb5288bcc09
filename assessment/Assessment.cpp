// SPDX-License-Identifier: GPL-3.0-or-later
#include "Assessment.h"

#include "SkinfoldTable.h"

namespace assessment {

namespace {

// The percentages from the table of the sex, then the pie from them.
void fillFromTable(Fields &fields, PieSeries &series, const TFormatSettings &settings,
                   const std::string &sex, int32_t total)
{
    // The table's body-fat text for the total, read back as a number.
    fields.setText(Field::BodyFat, *skinfold::bodyFatText(sex, total));
    const double fat = StrToFloat(fields.text(Field::BodyFat), settings);
    // The lean share is the rest of 100, written and read back the same way.
    fields.setText(Field::Lean, FloatToStr(100.0 - fat, settings));
    const double lean = StrToFloat(fields.text(Field::Lean), settings);
    // The pie gets its two points afresh, fat first.
    series.Clear();
    series.Add(fat, FatLabel, FatColor);
    series.Add(lean, LeanLabel, LeanColor);
}

} // namespace

void compute(Fields &fields, PieSeries &series, const TFormatSettings &settings)
{
    const int32_t triceps = StrToInt(fields.text(Field::Triceps));
    const int32_t subscapular = StrToInt(fields.text(Field::Subscapular));
    const int32_t suprailiac = StrToInt(fields.text(Field::Suprailiac));
    // The fields hold at most two characters each, so the sum stays far from
    // overflow; texts from elsewhere wrap as 32-bit arithmetic does, without UB.
    const int32_t total = int32_t(uint32_t(triceps) + uint32_t(subscapular) + uint32_t(suprailiac));
    fields.setText(Field::Total, IntToStr(total));
    const int32_t readBack = StrToInt(fields.text(Field::Total));

    // Two separate tests, as designed: a text can match at most one.
    if (fields.text(Field::Sex) == skinfold::Male)
        fillFromTable(fields, series, settings, skinfold::Male, readBack);
    if (fields.text(Field::Sex) == skinfold::Female)
        fillFromTable(fields, series, settings, skinfold::Female, readBack);
}

} // namespace assessment
