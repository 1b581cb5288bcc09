// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "SysUtils.h"

// Pins how text becomes integers and decimal numbers, how numbers and dates become text, and the
// exact French error messages. QtTest pairs each slot with the slot of the same name ending in
// _data and runs it once per table row. In the reading tests a row marked invalid ignores its
// value column and demands an EConvertError that quotes the input. Number tests take their decimal
// separator from the row, so both comma and point are covered whatever the default is. No state
// passes from one test to the next.
class TestSysUtils : public QObject {
    Q_OBJECT
private slots:
    void integerReading_data();
    void integerReading();
    void integerWriting();
    void numberReading_data();
    void numberReading();
    void numberWriting_data();
    void numberWriting();
    void dateWriting();
};

void TestSysUtils::integerReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "24" << true << 24;
    QTest::newRow("leading zeros") << "05" << true << 5;
    QTest::newRow("double zero") << "00" << true << 0;
    QTest::newRow("minus") << "-9" << true << -9;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // Written as a subtraction because 2147483648 alone does not fit an int, and the minus sign
    // would apply only after the literal is read.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blank") << " " << false << 0;
    // Blanks are refused on both sides, so a parser that skips leading white space, as strtol
    // does, would fail here.
    QTest::newRow("leading blank") << " 5" << false << 0;
    QTest::newRow("trailing blank") << "5 " << false << 0;
    QTest::newRow("letter") << "1a" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("decimal") << "1,5" << false << 0;
    // One past the largest int: it must raise the error, not wrap round to -2147483648.
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("too small") << "-2147483649" << false << 0;
    // Too large even for 64 bits, so reading into a wider type and then checking the range is not
    // enough.
    QTest::newRow("far too large") << "99999999999999999999" << false << 0;
}

void TestSysUtils::integerReading()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::string input = text.toStdString();
    if (valid) {
        QCOMPARE(StrToInt(input), value);
        return;
    }
    // QFAIL leaves the function, so a call that raises nothing cannot pass. An exception of
    // another type is not caught here and fails the test too.
    try {
        StrToInt(input);
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
    }
}

void TestSysUtils::integerWriting()
{
    QCOMPARE(IntToStr(0), std::string("0"));
    QCOMPARE(IntToStr(297), std::string("297"));
    QCOMPARE(IntToStr(-27), std::string("-27"));
}

void TestSysUtils::numberReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << "17,2" << "," << true << 17.2;
    QTest::newRow("whole") << "87" << "," << true << 87.0;
    QTest::newRow("negative") << "-3,5" << "," << true << -3.5;
    QTest::newRow("exponent") << "1,5E3" << "," << true << 1500.0;
    // The separator is strict both ways: with a comma set, a point is an error and not a second
    // choice.
    QTest::newRow("point under comma") << "17.2" << "," << false << 0.0;
    QTest::newRow("comma under point") << "17,2" << "." << false << 0.0;
    QTest::newRow("point under point") << "17.2" << "." << true << 17.2;
    QTest::newRow("empty") << "" << "," << false << 0.0;
    QTest::newRow("letters") << "abc" << "," << false << 0.0;
    QTest::newRow("separator alone") << "," << "," << false << 0.0;
    QTest::newRow("two separators") << "1,2,3" << "," << false << 0.0;
    // The whole text must be consumed: a parser that stops at the last valid character would read
    // 1 here.
    QTest::newRow("bare exponent") << "1E" << "," << false << 0.0;
}

void TestSysUtils::numberReading()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, valid);
    QFETCH(double, value);
    TFormatSettings settings;
    settings.DecimalSeparator = separator.at(0).toLatin1();
    const std::string input = text.toStdString();
    if (valid) {
        // QCOMPARE compares doubles with a small relative tolerance, so a difference in the last
        // bit does not fail a row.
        QCOMPARE(StrToFloat(input, settings), value);
        return;
    }
    try {
        StrToFloat(input, settings);
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(text));
    }
}

void TestSysUtils::numberWriting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // 100 minus a table value is not exact in binary: 15 digits round it back.
    QTest::newRow("lean of 17,2") << 100.0 - 17.2 << "," << "82,8";
    QTest::newRow("lean of 2,8") << 100.0 - 2.8 << "," << "97,2";
    QTest::newRow("lean of 46,7") << 100.0 - 46.7 << "," << "53,3";
    QTest::newRow("whole drops separator") << 100.0 - 13.0 << "," << "87";
    QTest::newRow("point separator") << 82.8 << "." << "82.8";
    QTest::newRow("no thousands separator") << 1234567.5 << "," << "1234567,5";
    QTest::newRow("fifteen digits") << 1.0 / 3.0 << "," << "0,333333333333333";
    QTest::newRow("negative") << -2.5 << "," << "-2,5";
    QTest::newRow("zero") << 0.0 << "," << "0";
    // Small values stay in plain notation, with no exponent.
    QTest::newRow("small") << 0.0001 << "," << "0,0001";
}

void TestSysUtils::numberWriting()
{
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    TFormatSettings settings;
    settings.DecimalSeparator = separator.at(0).toLatin1();
    QCOMPARE(QString::fromStdString(FloatToStr(value, settings)), text);
}

void TestSysUtils::dateWriting()
{
    QCOMPARE(DateToStr(2026, 12, 20, FrenchFormatSettings()), std::string("20/12/2026"));
    // Arguments run year, month, day, while the text puts the day first and pads to two digits: 2
    // January gives 02/01/2024.
    QCOMPARE(DateToStr(2024, 1, 2, FrenchFormatSettings()), std::string("02/01/2024"));
    TFormatSettings us;
    // Single letters drop the padding and yy keeps two digits of the year, so the same date gives
    // 1/2/24.
    us.ShortDateFormat = "m/d/yy";
    QCOMPARE(DateToStr(2024, 1, 2, us), std::string("1/2/24"));
}

QTEST_APPLESS_MAIN(TestSysUtils)
#include "tst_sysutils.moc"
