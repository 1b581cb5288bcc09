// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <map>
#include <vector>

#include "Assessment.h"

using assessment::Field;

namespace {

// Field texts in a plain map, with a journal of the writes in their order.
struct FakeFields : assessment::Fields {
    // text() reads with at(), so a field that fieldsWith did not seed throws std::out_of_range
    // instead of passing for an empty text.
    std::map<Field, std::string> texts;
    std::vector<Field> writes;
    std::string text(Field f) const override { return texts.at(f); }
    void setText(Field f, const std::string &t) override
    {
        texts[f] = t;
        writes.push_back(f);
    }
};

struct Point {
    double value;
    std::string label;
    uint32_t color;
};

// Clear() calls are counted apart from the points, because an empty list alone would not tell a
// cleared series from one that was never filled.
struct FakeSeries : assessment::PieSeries {
    std::vector<Point> points;
    int clears = 0;
    void Clear() override
    {
        points.clear();
        ++clears;
    }
    void Add(double v, const std::string &l, uint32_t c) override { points.push_back({v, l, c}); }
};

// The three outputs start with marker texts that no calculation gives, so an output still reading
// "before15" after a run was not written.
FakeFields fieldsWith(const char *triceps, const char *subscapular, const char *suprailiac, const char *sex)
{
    FakeFields f;
    f.texts = {{Field::Triceps, triceps}, {Field::Subscapular, subscapular}, {Field::Suprailiac, suprailiac},
               {Field::Sex, sex}, {Field::Total, "before13"},
               {Field::BodyFat, "before12"}, {Field::Lean, "before15"}};
    return f;
}

// Only the separator departs from the French defaults; with '.' the comma texts of the body fat
// table can no longer be read as numbers.
TFormatSettings withSeparator(char separator)
{
    TFormatSettings s;
    s.DecimalSeparator = separator;
    return s;
}

} // namespace

// Each test builds its own fakes and runs assessment::compute on them, so none depends on another.
// Qt Test calls the matching _data slot first, then repeats the test once per row.
class TestAssessment : public QObject {
    Q_OBJECT
private slots:
    void outputs_data();
    void outputs();
    void runTwiceKeepsTwoPoints();
    void failures_data();
    void failures();
    void unknownSexWritesOnlyTotal();
};

void TestAssessment::outputs_data()
{
    QTest::addColumn<QString>("triceps");
    QTest::addColumn<QString>("subscapular");
    QTest::addColumn<QString>("suprailiac");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("fat");
    QTest::addColumn<QString>("lean");
    QTest::addColumn<double>("fatValue");
    QTest::addColumn<double>("leanValue");
    // 6 + 10 + 8 = 24, which gives 17,2 for Féminin; the lean part is the rest, 100 - 17,2 = 82,8.
    QTest::newRow("start-up sample") << "6" << "10" << "8" << "Féminin" << "24" << "17,2" << "82,8" << 17.2 << 82.8;
    QTest::newRow("sample, male") << "6" << "10" << "8" << "Masculin" << "24" << "10,5" << "89,5" << 10.5 << 89.5;
    QTest::newRow("after Nouveau") << "00" << "00" << "00" << "Masculin" << "0" << "2,8" << "97,2" << 2.8 << 97.2;
    QTest::newRow("largest, male") << "99" << "99" << "99" << "Masculin" << "297" << "34,4" << "65,6" << 34.4 << 65.6;
    QTest::newRow("largest, female") << "99" << "99" << "99" << "Féminin" << "297" << "46,7" << "53,3" << 46.7 << 53.3;
    // The body fat text keeps its ",0", while the lean part is a number written without trailing
    // zeros: 100 - 13,0 gives "87", not "87,0".
    QTest::newRow("13,0 gives 87") << "9" << "9" << "9" << "Masculin" << "27" << "13,0" << "87" << 13.0 << 87.0;
    QTest::newRow("25,0 gives 75") << "12" << "12" << "12" << "Féminin" << "36" << "25,0" << "75" << 25.0 << 75.0;
    // A minus sign is accepted, and a total below zero still gets the texts of the lowest row.
    QTest::newRow("negative total") << "-9" << "-9" << "-9" << "Féminin" << "-27" << "7,8" << "92,2" << 7.8 << 92.2;
}

void TestAssessment::outputs()
{
    QFETCH(QString, triceps);
    QFETCH(QString, subscapular);
    QFETCH(QString, suprailiac);
    QFETCH(QString, sex);
    QFETCH(QString, total);
    QFETCH(QString, fat);
    QFETCH(QString, lean);
    QFETCH(double, fatValue);
    QFETCH(double, leanValue);

    FakeFields fields = fieldsWith(triceps.toUtf8(), subscapular.toUtf8(), suprailiac.toUtf8(), sex.toUtf8());
    FakeSeries series;
    // A leftover slice: ending with exactly two points shows that it was cleared before the new
    // ones were added.
    series.points.push_back({1, "stale", 0});
    assessment::compute(fields, series, FrenchFormatSettings());

    QCOMPARE(QString::fromStdString(fields.texts[Field::Total]), total);
    QCOMPARE(QString::fromStdString(fields.texts[Field::BodyFat]), fat);
    QCOMPARE(QString::fromStdString(fields.texts[Field::Lean]), lean);
    // Comparing the whole journal fixes the order of the writes and that each output is written
    // just once.
    QCOMPARE(fields.writes, (std::vector<Field>{Field::Total, Field::BodyFat, Field::Lean}));
    QCOMPARE(series.clears, 1);
    QCOMPARE(series.points.size(), std::size_t(2));
    // The slices are the numbers of the texts, exactly.
    QCOMPARE(series.points[0].value, fatValue);
    QCOMPARE(series.points[0].label, std::string("MASSE GRASSE"));
    QCOMPARE(series.points[0].color, 33023u);
    QCOMPARE(series.points[1].value, leanValue);
    QCOMPARE(series.points[1].label, std::string("MASSE NON GRASSE"));
    QCOMPARE(series.points[1].color, 16512u);
}

// A second run must replace the first: slices that piled up would make four, and a total that
// added up would read 48.
void TestAssessment::runTwiceKeepsTwoPoints()
{
    FakeFields fields = fieldsWith("6", "10", "8", "Féminin");
    FakeSeries series;
    assessment::compute(fields, series, FrenchFormatSettings());
    assessment::compute(fields, series, FrenchFormatSettings());
    QCOMPARE(series.points.size(), std::size_t(2));
    QCOMPARE(fields.texts[Field::Total], std::string("24"));
}

void TestAssessment::failures_data()
{
    QTest::addColumn<QString>("triceps");
    QTest::addColumn<QString>("subscapular");
    QTest::addColumn<QString>("suprailiac");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("writes"); // how many fields were written before the failure
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("bodyFat");

    const QString integer = QStringLiteral("'%1' n'est pas une valeur entière correcte");
    // No write is expected because all three texts must convert before the total goes out; the old
    // outputs stay together.
    QTest::newRow("empty subscapular") << "6" << "" << "8" << QChar(',') << integer.arg("") << 0 << "before13" << "before12";
    // All three texts are unreadable here, so a message quoting 'x' proves that the triceps is
    // converted first.
    QTest::newRow("triceps fails first") << "x" << "" << "" << QChar(',') << integer.arg("x") << 0 << "before13" << "before12";
    QTest::newRow("suprailiac after two good") << "6" << "10" << "a" << QChar(',') << integer.arg("a") << 0 << "before13" << "before12";
    // Integers need no separator, so the total and the body fat are written. Reading "17,2" back
    // with '.' then fails, before the lean part is written.
    QTest::newRow("point separator") << "6" << "10" << "8" << QChar('.')
        << QStringLiteral("'17,2' n'est pas une valeur en virgule flottante correcte") << 2 << "24" << "17,2";
}

void TestAssessment::failures()
{
    QFETCH(QString, triceps);
    QFETCH(QString, subscapular);
    QFETCH(QString, suprailiac);
    QFETCH(QChar, separator);
    QFETCH(QString, message);
    QFETCH(int, writes);
    QFETCH(QString, total);
    QFETCH(QString, bodyFat);

    FakeFields fields = fieldsWith(triceps.toUtf8(), subscapular.toUtf8(), suprailiac.toUtf8(), "Féminin");
    FakeSeries series;
    // The slice of an earlier result, which must survive: a failed run may not clear the chart.
    series.points.push_back({42, "kept", 1});
    try {
        assessment::compute(fields, series, withSeparator(separator.toLatin1()));
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    QCOMPARE(int(fields.writes.size()), writes);
    QCOMPARE(QString::fromStdString(fields.texts[Field::Total]), total);
    QCOMPARE(QString::fromStdString(fields.texts[Field::BodyFat]), bodyFat);
    QCOMPARE(fields.texts[Field::Lean], std::string("before15"));
    QCOMPARE(series.clears, 0);
    QCOMPARE(series.points.size(), std::size_t(1));
}

// A sex text that matches neither column is not an error: nothing is thrown, the total is written,
// and the body fat, the lean part and the chart are left alone.
void TestAssessment::unknownSexWritesOnlyTotal()
{
    FakeFields fields = fieldsWith("6", "10", "8", "");
    FakeSeries series;
    assessment::compute(fields, series, FrenchFormatSettings());
    QCOMPARE(fields.writes, std::vector<Field>{Field::Total});
    QCOMPARE(series.clears, 0);
}

QTEST_APPLESS_MAIN(TestAssessment)
#include "tst_assessment.moc"
