// SPDX-License-Identifier: GPL-3.0-or-later
// The font families the designs name, served by the fonts Debian ships.
#pragma once

class QFont;
class QString;

// "Arial" -> Liberation Sans, "Bookman Old Style" -> URW Bookman,
// "MS Sans Serif" -> Liberation Sans. Called once by the application object.
void InstallFontSubstitutions();

// The family that stands for every family served by the same font in the
// same way ("MS Sans Serif" -> "Arial"): Qt loads a font, and works out its
// list of fallback fonts, once per family name and size, so two names for one
// font would load it twice.
QString SharedFamily(const QString &family);

// The horizontal stretch (percent) that makes a substitute as wide as the
// family it serves; 100 when it needs none.
int SubstituteStretch(const QString &family);

// The ascent in pixels, a line's top to its baseline, of the family a font
// names where its substitute's own differs from it; -1 where it does not.
int SubstituteAscent(const QFont &font);
