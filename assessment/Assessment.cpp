// SPDX-License-Identifier: GPL-3.0-or-later
#include "Assessment.h"

#include "SkinfoldTable.h"

namespace assessment {

namespace {

void branch(Fields &fields, PieSeries &series, const TFormatSettings &settings,
            const std::string &sex, int32_t total)
{
    fields.setText(Field::Edit12, *skinfold::bodyFatText(sex, total));          // B1
    const double fat = StrToFloat(fields.text(Field::Edit12), settings);          // B2
    fields.setText(Field::Edit15, FloatToStr(100.0 - fat, settings));             // B3
    const double lean = StrToFloat(fields.text(Field::Edit15), settings);         // B4
    series.Clear();                                                               // B5
    series.Add(fat, FatLabel, FatColor);                                          // B6
    series.Add(lean, LeanLabel, LeanColor);                                       // B7
}

} // namespace

void compute(Fields &fields, PieSeries &series, const TFormatSettings &settings)
{
    const int32_t triceps = StrToInt(fields.text(Field::Edit2));
    const int32_t subscapular = StrToInt(fields.text(Field::Edit1));
    const int32_t suprailiac = StrToInt(fields.text(Field::Edit5));
    // The fields hold at most two characters each, so the sum stays far from
    // overflow; texts from elsewhere wrap as 32-bit arithmetic does, without UB.
    const int32_t total = int32_t(uint32_t(triceps) + uint32_t(subscapular) + uint32_t(suprailiac));
    fields.setText(Field::Edit13, IntToStr(total));
    const int32_t readBack = StrToInt(fields.text(Field::Edit13));

    // Two separate tests, as designed: a text can match at most one.
    if (fields.text(Field::ComboBox1) == skinfold::Male)
        branch(fields, series, settings, skinfold::Male, readBack);
    if (fields.text(Field::ComboBox1) == skinfold::Female)
        branch(fields, series, settings, skinfold::Female, readBack);
}

} // namespace assessment
