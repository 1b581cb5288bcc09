// SPDX-License-Identifier: GPL-3.0-or-later
// Edit masks without a widget: a mask and a text in; the field's text, what
// it shows and its first unfilled required position out.
#include <QtTest>

#include "EditMask.h"

// Puts each mask and text of a table through one path: the mask is read with French settings, Fit
// lays the text out in cells, and the same cells are then read back as the field's text, as what
// is shown, and as the index of the first required position still empty. fitted_data supplies the
// rows and fitted compares them. The last test keeps the date mask and changes the settings
// instead.
class TestEditMask : public QObject {
    Q_OBJECT
private slots:
    void fitted_data();
    void fitted();
    void dateSeparatorFromSettings();
};

void TestEditMask::fitted_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("firstUnfilled"); // -1: every required position filled

    const QString date = QStringLiteral("!99/99/0000;1;_");
    QTest::newRow("date, full") << date << "23/04/1982" << "23/04/1982" << "23/04/1982" << -1;
    // The two digits go to the right end of the year's four positions, so 6 and 7 stay empty and 6
    // is reported. Separators count as positions too.
    QTest::newRow("date, two year digits") << date << "23/04/19" << "23/04/  19" << "23/04/__19" << 6;
    // Day and month are 9s, which may stay empty; the four 0s of the year must be filled.
    QTest::newRow("date, year only") << date << "  /  /2024" << "  /  /2024" << "__/__/2024" << -1;
    QTest::newRow("date, empty") << date << "" << "  /  /    " << "__/__/____" << 6;
    QTest::newRow("decimal") << "!9,0;" << "2,0" << "2,0" << "2,0" << -1;
    QTest::newRow("decimal, empty") << "!9,0;" << "" << " , " << "_,_" << 2;
    // A 0 in the mask's second field keeps the separators out of the field's text, though they are
    // still shown.
    QTest::newRow("literals left out of the text") << "!99/99/0000;0;_" << "23041982" << "23041982"
                                                   << "23/04/1982" << -1;
    QTest::newRow("required after optional") << "90" << "" << "  " << "__" << 1;
    QTest::newRow("own blank character") << "99;1;*" << "" << "  " << "**" << -1;

    QTest::newRow("letters") << "LL" << "ab" << "ab" << "ab" << -1;
    QTest::newRow("a digit refused by a letter") << "LL" << "a1" << "a " << "a_" << 1;
    QTest::newRow("optional letters") << "ll" << "" << "  " << "__" << -1;
    QTest::newRow("letters or digits") << "AA" << "a1" << "a1" << "a1" << -1;
    QTest::newRow("a sign refused by a letter or digit") << "AA" << "-x" << "x " << "_x" << 0;
    QTest::newRow("any character") << "CC" << "-+" << "-+" << "-+" << -1;
    QTest::newRow("digits or sign") << "#99" << "-12" << "-12" << "-12" << -1;
    QTest::newRow("a letter refused by digit or sign") << "#99" << "a12" << "12 " << "_12" << -1;

    QTest::newRow("to capitals") << ">LL" << "ab" << "AB" << "AB" << -1;
    QTest::newRow("to small letters") << "<LL" << "AB" << "ab" << "ab" << -1;
    // Taken as < and then >, the mask would give AB. Together they end the conversion, so b stays
    // as typed.
    QTest::newRow("case kept again after <>") << ">L<>L" << "ab" << "Ab" << "Ab" << -1;

    QTest::newRow("escaped mask characters are literals") << "\\0\\9" << "" << "09" << "09" << -1;
    // The escaped 0 is a literal that the text's own 0 matches, which leaves 1 and 2 for the two
    // 9s.
    QTest::newRow("escaped literal before digits") << "\\099" << "012" << "012" << "012" << -1;
    QTest::newRow("escaped semicolon") << "9\\;9" << "1;2" << "1;2" << "1;2" << -1;
    QTest::newRow("time") << "!90:00;1;_" << "9:30" << " 9:30" << "_9:30" << -1;
    QTest::newRow("time, minutes missing") << "!90:00;1;_" << "9:" << " 9:  " << "_9:__" << 3;
    QTest::newRow("blank as a literal") << "99_99" << "12 34" << "12 34" << "12 34" << -1;
}

void TestEditMask::fitted()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(QString, fieldText);
    QFETCH(QString, shown);
    QFETCH(int, firstUnfilled);
    const TEditMask editMask(mask, FrenchFormatSettings());
    const QString cells = editMask.Fit(text);
    QCOMPARE(editMask.Text(cells), fieldText);
    QCOMPARE(editMask.EditText(cells), shown);
    QCOMPARE(editMask.FirstUnfilledRequired(cells), firstUnfilled);
}

// "/" in a mask stands for the date separator of the settings it is given.
void TestEditMask::dateSeparatorFromSettings()
{
    TFormatSettings settings = FrenchFormatSettings();
    settings.DateSeparator = '.';
    const TEditMask editMask(QStringLiteral("!99/99/0000;1;_"), settings);
    const QString cells = editMask.Fit(QStringLiteral("1.2.2024"));
    // Day and month are each right-aligned in their own two positions, hence a blank before 1 and
    // before 2.
    QCOMPARE(editMask.Text(cells), QStringLiteral(" 1. 2.2024"));
    QCOMPARE(editMask.EditText(cells), QStringLiteral("_1._2.2024"));
}

QTEST_APPLESS_MAIN(TestEditMask)
#include "tst_editmask.moc"
