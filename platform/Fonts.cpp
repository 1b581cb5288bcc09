// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QStringList>

namespace {

struct Substitution {
    const char *family;
    const char *servedBy;
    int stretch; // percent: URW Bookman's bold runs wider than the family it serves
    // Percent of the character height from a line's top to its baseline, as
    // the served family has it; 0 keeps the substitute's own ascent. URW
    // Bookman's (70 px at 64 px) leaves more room above the capitals: its
    // letters would sit 10 px lower than designed, and the tail of a Q and
    // its shadow fall out of a box made for the served family.
    int ascent;
};

// The one place where the designs' families meet the installed fonts
// (fonts-liberation and fonts-urw-base35).
constexpr Substitution Substitutions[] = {
    {"Arial", "Liberation Sans", 100, 0},
    {"Bookman Old Style", "URW Bookman", 94, 94},
    {"MS Sans Serif", "Liberation Sans", 100, 0},
};

} // namespace

void InstallFontSubstitutions()
{
    for (const Substitution &s : Substitutions)
        QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.servedBy));
}

QString ServedFamily(const QString &family)
{
    for (const Substitution &s : Substitutions)
        if (family == QLatin1String(s.family))
            return QString::fromLatin1(s.servedBy);
    return family;
}

int SubstituteStretch(const QString &family)
{
    for (const Substitution &s : Substitutions)
        if (family == QLatin1String(s.family))
            return s.stretch;
    return 100;
}

int SubstituteAscent(const QFont &font)
{
    for (const Substitution &s : Substitutions) {
        if (s.ascent == 0
            || (font.family() != QLatin1String(s.family) && font.family() != QLatin1String(s.servedBy)))
            continue;
        const int height = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
        return height * s.ascent / 100;
    }
    return -1;
}
