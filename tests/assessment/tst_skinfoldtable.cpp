// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <limits>

#include "SkinfoldTable.h"

// The rows are checked from two sides: fixed totals with their expected texts, then a walk over
// the bounds that catches a shifted, missing or repeated row.
class TestSkinfoldTable : public QObject {
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void everyRowOfBothColumns();
    void otherSexTexts_data();
    void otherSexTexts();
};

void TestSkinfoldTable::lookup_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("male");
    QTest::addColumn<QString>("female");
    // The extreme ints check that totals outside the table end in its first or last row, without
    // overflow on the way.
    QTest::newRow("lowest int") << std::numeric_limits<int>::min() << "2,8" << "7,8";
    QTest::newRow("negative") << -27 << "2,8" << "7,8";
    QTest::newRow("zero") << 0 << "2,8" << "7,8";
    QTest::newRow("14") << 14 << "2,8" << "7,8";
    QTest::newRow("15") << 15 << "7,3" << "13,3";
    // 24 and 25 lie on either side of a bound: 20 to 24 is row 3, and 25 opens row 4.
    QTest::newRow("24") << 24 << "10,5" << "17,2";
    QTest::newRow("25") << 25 << "13,0" << "20,3";
    QTest::newRow("27 keeps ,0") << 27 << "13,0" << "20,3";
    QTest::newRow("57") << 57 << "22,2" << "31,6";
    QTest::newRow("122") << 122 << "31,6" << "43,3";
    QTest::newRow("149") << 149 << "33,9" << "46,2";
    QTest::newRow("150") << 150 << "34,4" << "46,7";
    QTest::newRow("297") << 297 << "34,4" << "46,7";
    QTest::newRow("highest int") << std::numeric_limits<int>::max() << "34,4" << "46,7";
}

void TestSkinfoldTable::lookup()
{
    QFETCH(int, total);
    QFETCH(QString, male);
    QFETCH(QString, female);
    QCOMPARE(QString::fromStdString(*skinfold::bodyFatText("Masculin", total)), male);
    QCOMPARE(QString::fromStdString(*skinfold::bodyFatText("Féminin", total)), female);
}

// Each bound and the total just below it fall in adjacent rows, and both
// columns increase strictly, so no row is skipped or repeated.
void TestSkinfoldTable::everyRowOfBothColumns()
{
    const auto number = [](const std::string &text) {
        QString t = QString::fromStdString(text);
        return t.replace(',', '.').toDouble();
    };
    double lastMale = -1, lastFemale = -1;
    // Row 1 has no lower bound, since it takes every total under 15, so the walk starts at row 2;
    // row 1 is reached only through bound - 1 = 14.
    for (int row = 2; row <= skinfold::RowCount; ++row) {
        const int bound = skinfold::rowBound(row);
        QCOMPARE(bound, 15 + 5 * (row - 2));
        QCOMPARE(skinfold::rowFor(bound), row);
        QCOMPARE(skinfold::rowFor(bound - 1), row - 1);
        const std::string male = *skinfold::bodyFatText("Masculin", bound);
        const std::string female = *skinfold::bodyFatText("Féminin", bound);
        // One or two digits, a comma and one decimal, as in "7,3" or "10,5".
        QVERIFY(male.size() == 3 || male.size() == 4);
        QCOMPARE(male[male.size() - 2], ',');
        QVERIFY(number(male) > lastMale);
        QVERIFY(number(female) > lastFemale);
        lastMale = number(male);
        lastFemale = number(female);
    }
}

void TestSkinfoldTable::otherSexTexts_data()
{
    QTest::addColumn<QString>("sex");
    QTest::newRow("empty") << "";
    QTest::newRow("lower case") << "masculin";
    QTest::newRow("trailing blank") << "Féminin ";
    QTest::newRow("unaccented") << "Feminin";
}

// The total 24 has a row in both columns, so only the sex text can leave the result empty: it is
// matched exactly, with no trimming, case folding or accent removal.
void TestSkinfoldTable::otherSexTexts()
{
    QFETCH(QString, sex);
    QVERIFY(!skinfold::bodyFatText(sex.toStdString(), 24).has_value());
}

QTEST_APPLESS_MAIN(TestSkinfoldTable)
#include "tst_skinfoldtable.moc"
