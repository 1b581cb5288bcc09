// SPDX-License-Identifier: GPL-3.0-or-later
// The name a saved sheet is proposed under: the surname and the day of the
// examination, made fit to stand as one file name.
#pragma once

#include <QString>

// Longest file name the usual file systems take, in bytes of UTF-8.
constexpr int FileNameMaxBytes = 255;

// "<surname> <date>.pdf": in each part, every run of characters that cannot
// stand in a file name, that a file dialog reads otherwise, or that shows
// nothing or changes how the name is shown (/ \ " * ? < > | :, control,
// format and line or paragraph separator characters) becomes one dash, and
// leading dots and blanks and trailing blanks go. A part left without a
// letter or a digit is left out, and so is a date with a blank in it (one
// the field does not hold whole); without a surname the name starts with
// "Fiche". The surname is cut on a character boundary so that the whole name
// takes at most 255 bytes.
QString SheetFileName(const QString &surname, const QString &examinationDate);
