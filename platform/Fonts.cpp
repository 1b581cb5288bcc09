// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace {

struct Substitution {
    const char *family;
    const char *servedBy;
};

// The one place where the designs' families meet the installed fonts
// (fonts-liberation and fonts-urw-base35).
constexpr Substitution Substitutions[] = {
    {"Arial", "Liberation Sans"},
    {"Bookman Old Style", "URW Bookman"},
    {"MS Sans Serif", "Liberation Sans"},
};

} // namespace

void InstallFontSubstitutions()
{
    for (const Substitution &s : Substitutions)
        QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.servedBy));
}
