// SPDX-License-Identifier: GPL-3.0-or-later
// The font families the designs name, served by the fonts Debian ships.
#pragma once

class QFont;
class QString;

// "Arial" -> Liberation Sans, "Bookman Old Style" -> URW Bookman,
// "MS Sans Serif" -> Liberation Sans. Called once by the application object.
void InstallFontSubstitutions();

// The installed family that serves a design's family ("Arial" -> "Liberation
// Sans"). Asked for a family through the substitutions, Qt loads the font and
// works out its list of fallback fonts under both names, and once more for
// each design family the same font serves; the windows' fonts name the served
// family itself.
QString ServedFamily(const QString &family);

// The horizontal stretch (percent) that makes a substitute as wide as the
// family it serves; 100 when it needs none.
int SubstituteStretch(const QString &family);

// The ascent in pixels, a line's top to its baseline, of the design family a
// font names, or whose served family it names, where the served family's own
// differs from it; -1 where it does not.
int SubstituteAscent(const QFont &font);
