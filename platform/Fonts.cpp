// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace {

struct Substitution {
    const char *family;
    const char *servedBy;
    int stretch; // percent: URW Bookman's bold runs wider than the family it serves
};

// The one place where the designs' families meet the installed fonts
// (fonts-liberation and fonts-urw-base35).
constexpr Substitution Substitutions[] = {
    {"Arial", "Liberation Sans", 100},
    {"Bookman Old Style", "URW Bookman", 94},
    {"MS Sans Serif", "Liberation Sans", 100},
};

} // namespace

void InstallFontSubstitutions()
{
    for (const Substitution &s : Substitutions)
        QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.servedBy));
}

int SubstituteStretch(const QString &family)
{
    for (const Substitution &s : Substitutions)
        if (family == QLatin1String(s.family))
            return s.stretch;
    return 100;
}
