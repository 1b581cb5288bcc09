// SPDX-License-Identifier: GPL-3.0-or-later
// The name a saved sheet is proposed under.
#include <QtTest>

#include "SheetFileName.h"

// Checks the file name that SheetFileName builds from a surname and an examination date, comparing
// the result with the exact text expected. Qt Test runs each test function once per row of the
// function with the same name plus "_data", so a new case is just a new row. One pair covers
// cleaning the surname and dropping an unusable date; the other covers shortening a surname that
// would make the name too long in UTF-8. No state passes between rows.
class TestSheetFileName : public QObject {
    Q_OBJECT
private slots:
    void name_data();
    void name();
    void longSurnameCut_data();
    void longSurnameCut();
};

void TestSheetFileName::name_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("date"); // as the masked field reads it
    QTest::addColumn<QString>("expected");
    // The slashes come out as dashes, since a slash would separate folders in a path.
    const QString day = QStringLiteral("21/12/2026");
    QTest::newRow("plain") << QStringLiteral("VELMONDE") << day << QStringLiteral("VELMONDE 21-12-2026.pdf");
    QTest::newRow("blanks around") << QStringLiteral("  DE LA TOUR ") << day
                                   << QStringLiteral("DE LA TOUR 21-12-2026.pdf");
    QTest::newRow("quote") << QStringLiteral("O\"BRIEN") << day << QStringLiteral("O-BRIEN 21-12-2026.pdf");
    // The backslash gives the first dash, and the seven characters after B give one dash together.
    // That dash stays although it ends the surname.
    QTest::newRow("every reserved character, one dash")
        << QStringLiteral("A\\B*?\"<>|:") << day << QStringLiteral("A-B- 21-12-2026.pdf");
    QTest::newRow("slash") << QStringLiteral("A/B") << day << QStringLiteral("A-B 21-12-2026.pdf");
    QTest::newRow("control characters") << QStringLiteral("A\tB\nC\u0085D") << day
                                        << QStringLiteral("A-B-C-D 21-12-2026.pdf");
    QTest::newRow("own dash kept") << QStringLiteral("DUPONT-MOREL") << day
                                   << QStringLiteral("DUPONT-MOREL 21-12-2026.pdf");
    QTest::newRow("leading dots") << QStringLiteral("..CACHE") << day << QStringLiteral("CACHE 21-12-2026.pdf");
    // Blanks and dots are stripped in any mix: trimming blanks once and then dots once would leave
    // ".X", a hidden file on Unix.
    QTest::newRow("leading blank and dot") << QStringLiteral(" . .X") << day << QStringLiteral("X 21-12-2026.pdf");
    QTest::newRow("inner dots kept") << QStringLiteral("ST. JEAN") << day << QStringLiteral("ST. JEAN 21-12-2026.pdf");
    QTest::newRow("accents") << QStringLiteral("ÉLOÏSE") << day << QStringLiteral("ÉLOÏSE 21-12-2026.pdf");
    QTest::newRow("no surname") << QString() << day << QStringLiteral("Fiche 21-12-2026.pdf");
    // The run would leave a lone dash, which does not count as a surname, so the fallback word is
    // used.
    QTest::newRow("only reserved characters") << QStringLiteral("\"*\"") << day
                                              << QStringLiteral("Fiche 21-12-2026.pdf");
    QTest::newRow("only dots") << QStringLiteral("...") << day << QStringLiteral("Fiche 21-12-2026.pdf");
    // The mask's own slashes remain when nothing is typed, so an empty date is not an empty
    // string.
    QTest::newRow("empty date") << QStringLiteral("VELMONDE") << QStringLiteral("  /  /    ")
                                << QStringLiteral("VELMONDE.pdf");
    QTest::newRow("nothing at all") << QString() << QStringLiteral("  /  /    ") << QStringLiteral("Fiche.pdf");
    // A date that is not complete is left out whole, along with the blank before it; no part of it
    // reaches the name.
    QTest::newRow("date begun") << QStringLiteral("VELMONDE") << QStringLiteral("21/1 /    ")
                                << QStringLiteral("VELMONDE.pdf");
    QTest::newRow("day alone") << QStringLiteral("VELMONDE") << QStringLiteral("12/  /    ")
                               << QStringLiteral("VELMONDE.pdf");
    QTest::newRow("year short of a digit") << QStringLiteral("VELMONDE") << QStringLiteral("21/12/202 ")
                                           << QStringLiteral("VELMONDE.pdf");
    // Characters that show nothing, or turn or break the line: the right-to-
    // left override would show the name reversed.
    QTest::newRow("right-to-left override") << QStringLiteral("ABC\u202EFDP.EXE") << day
                                            << QStringLiteral("ABC-FDP.EXE 21-12-2026.pdf");
    QTest::newRow("soft hyphen") << QStringLiteral("VEL\u00ADMONDE") << day
                                 << QStringLiteral("VEL-MONDE 21-12-2026.pdf");
    QTest::newRow("zero-width space and byte order mark") << QStringLiteral("A\u200BB\uFEFFC") << day
                                                          << QStringLiteral("A-B-C 21-12-2026.pdf");
    QTest::newRow("line and paragraph separators") << QStringLiteral("A\u2028B\u2029C") << day
                                                   << QStringLiteral("A-B-C 21-12-2026.pdf");
    // Qt counts U+2028 as a space, so trimming before the replacement would lose it; the expected
    // dash fixes the order.
    QTest::newRow("leading separator") << QStringLiteral("\u2028VELMONDE") << day
                                       << QStringLiteral("-VELMONDE 21-12-2026.pdf");
    QTest::newRow("run of mixed ones, one dash") << QStringLiteral("A\u200E:\u2029\tB") << day
                                                 << QStringLiteral("A-B 21-12-2026.pdf");
    // Beyond the first plane: a language tag (U+E0001) as its two halves.
    QTest::newRow("format character beyond the first plane")
        << QStringLiteral("A\U000E0001B") << day << QStringLiteral("A-B 21-12-2026.pdf");
    // QString holds this letter as two surrogates. Judged one half at a time it would look like no
    // letter, so the check has to work on whole code points.
    QTest::newRow("letter beyond the first plane kept")
        << QStringLiteral("A\U0001D49CB") << day << QStringLiteral("A\U0001D49CB 21-12-2026.pdf");
}

void TestSheetFileName::name()
{
    QFETCH(QString, surname);
    QFETCH(QString, date);
    QFETCH(QString, expected);
    QCOMPARE(SheetFileName(surname, date), expected);
}

// Long surnames: whole while the name fits in 255 bytes, cut on a character
// boundary beyond, the date always kept.
void TestSheetFileName::longSurnameCut_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("expected"); // the surname part of the name
    // É takes two bytes in UTF-8. The ending " 21-12-2026.pdf" takes 15, which leaves 240 of the
    // 255 for the surname.
    const QString e = QStringLiteral("É");
    const QString eAccent = QStringLiteral("E\u0301"); // E and a combining acute: one character
    QTest::newRow("235 letters, 250 bytes") << QString(235, QLatin1Char('A')) << QString(235, QLatin1Char('A'));
    QTest::newRow("240 letters, 255 bytes") << QString(240, QLatin1Char('A')) << QString(240, QLatin1Char('A'));
    QTest::newRow("241 letters") << QString(241, QLatin1Char('A')) << QString(240, QLatin1Char('A'));
    QTest::newRow("118 É, 251 bytes") << e.repeated(118) << e.repeated(118);
    QTest::newRow("121 É: cut between two") << e.repeated(121) << e.repeated(120);
    // A and 119 É make 239 bytes; the one byte left cannot hold another É and stays unused.
    QTest::newRow("odd budget: no half É") << QStringLiteral("A") + e.repeated(130)
                                            << QStringLiteral("A") + e.repeated(119);
    // Each pair takes 1 + 2 = 3 bytes, so 80 pairs fill the 240 exactly. The pairs are expected
    // back unmerged, not composed into a single É.
    QTest::newRow("accent stays with its letter") << eAccent.repeated(90) << eAccent.repeated(80);
    // The cut at 240 bytes falls just after the blank, which is dropped too; otherwise two blanks
    // would stand before the date.
    QTest::newRow("cut before a blank") << QString(239, QLatin1Char('A')) + QStringLiteral(" BB")
                                        << QString(239, QLatin1Char('A'));
}

void TestSheetFileName::longSurnameCut()
{
    QFETCH(QString, surname);
    QFETCH(QString, expected);
    const QString name = SheetFileName(surname, QStringLiteral("21/12/2026"));
    // The limit is in bytes, so the UTF-8 form is measured rather than the QString's length; a
    // failure prints the size found.
    QVERIFY2(name.toUtf8().size() <= FileNameMaxBytes, qPrintable(QString::number(name.toUtf8().size())));
    QCOMPARE(name, expected + QStringLiteral(" 21-12-2026.pdf"));
}

// Runs without creating an application object, as these tests only handle strings.
QTEST_APPLESS_MAIN(TestSheetFileName)
#include "tst_sheetfilename.moc"
