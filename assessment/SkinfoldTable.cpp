// SPDX-License-Identifier: GPL-3.0-or-later
#include "SkinfoldTable.h"

#include <limits>

namespace skinfold {

namespace {

// One table line: the lowest total it covers and the body-fat text for each sex. The texts use a
// decimal comma, so assessment::compute needs format settings that read one.
struct Row {
    int32_t bound;
    const char *male;
    const char *female;
};

constexpr int32_t NoBound = std::numeric_limits<int32_t>::min();

// Rows 2 to 29 start every 5 mm from 15 mm; row 1 takes everything below.
constexpr Row Rows[RowCount] = {
    {NoBound, "2,8", "7,8"},   {15, "7,3", "13,3"},   {20, "10,5", "17,2"},
    {25, "13,0", "20,3"},      {30, "15,1", "22,8"},  {35, "16,9", "25,0"},
    {40, "18,5", "26,9"},      {45, "19,8", "28,6"},  {50, "21,1", "30,2"},
    {55, "22,2", "31,6"},      {60, "23,2", "32,8"},  {65, "24,2", "34,0"},
    {70, "25,1", "35,1"},      {75, "25,9", "36,2"},  {80, "26,7", "37,1"},
    {85, "27,4", "38,0"},      {90, "28,1", "38,9"},  {95, "28,7", "39,7"},
    {100, "29,4", "40,5"},     {105, "30,0", "41,2"}, {110, "30,5", "41,9"},
    {115, "31,1", "42,6"},     {120, "31,6", "43,3"}, {125, "32,1", "43,9"},
    {130, "32,6", "44,5"},     {135, "33,0", "45,1"}, {140, "33,5", "45,7"},
    {145, "33,9", "46,2"},     {150, "34,4", "46,7"},
};

} // namespace

// The caller keeps row within 1 to RowCount, since it indexes the table directly.
int32_t rowBound(int row)
{
    return Rows[row - 1].bound;
}

int rowFor(int32_t total)
{
    int row = 1;
    // Bounds ascend, so the last match wins: 47 passes 15 through 45 and ends on row 8. Totals
    // below 15, negative ones included, match nothing here and stay on row 1.
    for (int i = 1; i < RowCount; ++i)
        if (total >= Rows[i].bound)
            row = i + 1;
    return row;
}

// The sex must match exactly, accent and case included; for "Masculin" and 47 the result is
// "19,8".
std::optional<std::string> bodyFatText(const std::string &sex, int32_t total)
{
    const Row &row = Rows[rowFor(total) - 1];
    if (sex == Male)
        return std::string(row.male);
    if (sex == Female)
        return std::string(row.female);
    return std::nullopt;
}

} // namespace skinfold
