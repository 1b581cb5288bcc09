// SPDX-License-Identifier: GPL-3.0-or-later
// The two fixed tables that turn the total of three skinfolds into a
// body-fat percentage text, one per sex.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace skinfold {

inline constexpr int RowCount = 29;
inline constexpr const char *Male = "Masculin";
inline constexpr const char *Female = "Féminin";

// Lower bound of a row (1-based); row 1 has none and reports INT32_MIN.
int32_t rowBound(int row);
// The row that holds a total: the last row whose bound is at or below it.
int rowFor(int32_t total);
// The body-fat text for a sex text and a total, or nothing when the text
// names neither sex. The text is the stored one ("13,0" keeps its ",0").
std::optional<std::string> bodyFatText(const std::string &sex, int32_t total);

} // namespace skinfold
