// SPDX-License-Identifier: GPL-3.0-or-later
// The font families the designs name, served by the fonts Debian ships.
#pragma once

// "Arial" -> Liberation Sans, "Bookman Old Style" -> URW Bookman,
// "MS Sans Serif" -> Liberation Sans. Called once by the application object.
void InstallFontSubstitutions();
