// SPDX-License-Identifier: GPL-3.0-or-later
// The print command end to end: the real main window and sheet, created as
// the program creates them, print through a private cupsd (cups.sh starts
// it and points CUPS_SERVER at it); each job is read back from the capture
// backend with poppler: page count and size, texts and their places, and
// colours sampled in the rendered page.
#include <QtTest>

#include <cups/cups.h>

#include <QDate>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

#include "BuildSettings.h"
#include "Chart.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Impression.h"
#include "Pictures.h"
#include "Principal.h"
#include "Propos.h"
#include "PrintedJob.h"
#include "ProgramFixture.h"

namespace {

const QString PrintQuestion = QStringLiteral("Imprimer le contenu de la fiche en cours ?         ");
const QString JobTitle = QStringLiteral(" Aperçu avant impression");
const QString PdfQuestion = QStringLiteral("Aucune imprimante n'est installée. Enregistrer la fiche en PDF ?");
constexpr double Margin = 10.0;      // mm, the band's corner on the paper
constexpr double PositionSlack = 0.5; // mm
constexpr int RenderDpi = 96;         // the banner's pixels land 1:1

double pixelsFromMm(double mm) { return mm * RenderDpi / 25.4; }

// What came out of a job.
struct CapturedJob {
    QString id;
    QString title;
    QString copies;
    QString options;
    QString pdf; // path
};

QStringList textsOf(const QVector<Word> &words)
{
    QStringList texts;
    for (const Word &w : words)
        texts << w.text;
    return texts;
}

// The words on the line of a box: their vertical middle within the box.
QStringList wordsIn(const QVector<Word> &words, const QRectF &bandBox)
{
    const QRectF paper = bandBox.translated(Margin, Margin);
    QStringList inside;
    for (const Word &w : words)
        if (paper.contains(w.box.center()))
            inside << w.text;
    return inside;
}

// The page as pdftotext reads it, its dates (written as 2027-01-02T00:11:22Z,
// whatever entry holds one: Qt 6.4 writes CreationDate, Qt 6.8 ModDate too)
// read as dates alone, not as the time they name.
QString pageText(const QString &pdf)
{
    static const QRegularExpression date(QStringLiteral("content=\"[0-9]{4}-[0-9]{2}-[0-9]{2}T[^\"]*\""));
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")})
        .replace(date, QStringLiteral("content=\"(a date)\""));
}

QImage renderPage(const QString &pdf, const QString &prefix)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(RenderDpi), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QColor pixelAtMm(const QImage &page, const QPointF &paperMm)
{
    return page.pixelColor(int(std::floor(pixelsFromMm(paperMm.x()))), int(std::floor(pixelsFromMm(paperMm.y()))));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Points inside each slice of the sheet's chart, on the paper in mm, from the
// chart's own layout at its template size.
QVector<QPointF> sliceSamples(const TPieSeries &series)
{
    const TChartSettings settings = SettingsWithSeriesPie(QuickReportImage->QRDBChart1->Settings, &series);
    const QSize size = QuickReportImage->QRChart1->TemplateSize;
    const TChartLayout layout = LayoutChart(settings, series.Points(), size, ChartMetrics(settings));
    const QRectF box = QuickReportImage->QRChart1->Bounds.translated(Margin, Margin);
    QVector<QPointF> samples;
    for (const TChartSlice &slice : layout.Slices) {
        const double middle = qDegreesToRadians(slice.StartAngle + slice.Sweep / 2);
        const QRectF pie(layout.PieRect);
        const QPointF px = pie.center() + QPointF(slice.Offset)
                           + QPointF(pie.width() / 4 * std::cos(middle), -pie.height() / 4 * std::sin(middle));
        samples << box.topLeft()
                       + QPointF(px.x() * box.width() / size.width(), px.y() * box.height() / size.height());
    }
    return samples;
}

} // namespace

class TestSheetPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void startupSample();
    void answerOtherThanYesPrintsNothing_data();
    void answerOtherThanYesPrintsNothing();
    void twoPrintsGiveTwoIdenticalJobs();
    void rejectingQueueShowsError();
    void noPrinterOffersPdf_data();
    void noPrinterOffersPdf();
    void spoolerGoneShowsError();
    void withoutDefaultTheFirstPrinterServes();
    void answeredOnTheBox_data();
    void answeredOnTheBox();
    void afterNouveau();

private:
    void print(int answer);
    int spooledJobCount();
    QVector<CapturedJob> waitForJobs(int count);
    void runAdmin(const QString &program, const QStringList &arguments);

    QString capture_;
    QString queue_;
    QTemporaryDir work_;
    QStringList errors_;
    QStringList questions_;
    int answer_ = mrNo;
    int pdfAnswer_ = mrNo; // to the offer of a PDF file
    int captured_ = 0; // jobs the backend has stored so far
};

void TestSheetPrint::initTestCase()
{
    if (qEnvironmentVariableIsSet("QUOBELIN_CUPS_ABSENT"))
        QSKIP("cupsd is not installed");
    capture_ = qEnvironmentVariable("QUOBELIN_CUPS_CAPTURE");
    queue_ = qEnvironmentVariable("QUOBELIN_CUPS_QUEUE");
    QVERIFY2(!capture_.isEmpty() && qEnvironmentVariableIsSet("CUPS_SERVER"),
             "run through tests/e2e/cups.sh, which starts the private spooler");
    QVERIFY(work_.isValid());
    // The documents folder, where the offer of a PDF file starts.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));

    QVERIFY(StartProgram(errors_, questions_, answer_));
    // The print question gets answer_, the offer of a PDF file pdfAnswer_.
    MessageDlgHook = [this](const QString &text) {
        questions_ << text;
        return text == PdfQuestion ? pdfAnswer_ : answer_;
    };
}

void TestSheetPrint::cleanupTestCase()
{
    PromptForFileNameHook = nullptr;
    if (Form1)
        Application->DestroyObjects();
}

void TestSheetPrint::init()
{
    errors_.clear();
    questions_.clear();
    answer_ = mrNo;
}

// The print command as the click on "Imprimer" runs it, until the job has
// been followed to its end and what the window says of it said.
void TestSheetPrint::print(int answer)
{
    answer_ = answer;
    Dispatch([] { Form1->Image11Click(nullptr); });
    QVERIFY2(PrintsEnded(), "the print did not end");
}

// Jobs the spooler holds, whatever their state.
int TestSheetPrint::spooledJobCount()
{
    const QString list = run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"),
                                                       QStringLiteral("-o")});
    return int(list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

// Waits until the backend has stored `count` more jobs; returns them.
QVector<CapturedJob> TestSheetPrint::waitForJobs(int count)
{
    QDir dir(capture_);
    QStringList titles;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        titles = dir.entryList({QStringLiteral("*.title")}, QDir::Files);
        if (titles.size() >= captured_ + count)
            break;
        QTest::qWait(100);
    }
    std::sort(titles.begin(), titles.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('.'), 0, 0).toInt() < b.section(QLatin1Char('.'), 0, 0).toInt();
    });
    QVector<CapturedJob> jobs;
    for (int i = captured_; i < titles.size(); ++i) {
        const QString id = titles[i].section(QLatin1Char('.'), 0, 0);
        auto read = [&](const QString &suffix) {
            QFile file(dir.filePath(id + suffix));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        jobs.push_back({id, read(QStringLiteral(".title")), read(QStringLiteral(".copies")),
                        read(QStringLiteral(".options")),
                        dir.filePath(id + QStringLiteral(".pdf"))});
    }
    captured_ = int(titles.size());
    return jobs;
}

void TestSheetPrint::runAdmin(const QString &program, const QStringList &arguments)
{
    int code = 0;
    const QString output = run(program, arguments, &code);
    QVERIFY2(code == 0, qPrintable(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + ": " + output));
}

void TestSheetPrint::startupSample()
{
    print(mrYes);
    QCOMPARE(questions_, QStringList{PrintQuestion});
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    const QVector<CapturedJob> jobs = waitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    const CapturedJob &job = jobs.first();
    QCOMPARE(job.title, JobTitle);
    // One copy of A4, portrait, one-sided, from the automatic paper source.
    QCOMPARE(job.copies, QStringLiteral("1"));
    const QStringList options = job.options.split(QLatin1Char(' '));
    for (const char *option : {"media=iso_a4_210x297mm", "orientation-requested=3", "sides=one-sided",
                               "media-source=auto"})
        QVERIFY2(options.contains(QLatin1String(option)), qPrintable(option + QStringLiteral(" not in ") + job.options));

    // What arrived is a one-page A4 PDF.
    const QString info = run(QStringLiteral("pdfinfo"), {job.pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts"))),
             qPrintable(info));

    const QVector<Word> words = wordsOf(job.pdf);
    const QStringList texts = textsOf(words);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (const QString &expected : {QStringLiteral("VELMONDE"), QStringLiteral("Rizararu"), QStringLiteral("Féminin"),
                                    QStringLiteral("23/04/1982"), today, QStringLiteral("Calcul"),
                                    QStringLiteral("Remarques"), QStringLiteral("Vardosse"), QStringLiteral("Version")})
        QVERIFY2(texts.contains(expected), qPrintable(expected + QStringLiteral(" missing in: ") + texts.join(' ')));
    QCOMPARE(texts.count(QStringLiteral("mm")), 4);

    // Each value on its line, after its caption, before its unit.
    const struct {
        const char *caption;
        TQRLabel *value;
        QString text;
        const char *unit;
    } lines[] = {
        {"Nom", QuickReportImage->QRLabel2, QStringLiteral("VELMONDE"), nullptr},
        {"Prénom", QuickReportImage->QRLabel3, QStringLiteral("Rizararu"), nullptr},
        {"Sexe", QuickReportImage->QRLabel6, QStringLiteral("Féminin"), nullptr},
        {"naissance", QuickReportImage->QRLabel4, QStringLiteral("23/04/1982"), nullptr},
        {"examen", QuickReportImage->QRLabel5, today, nullptr},
        {"tricipital", QuickReportImage->QRLabel7, QStringLiteral("6"), "mm"},
        {"scapulaire", QuickReportImage->QRLabel8, QStringLiteral("10"), "mm"},
        {"iliaque", QuickReportImage->QRLabel10, QStringLiteral("8"), "mm"},
        {"plis", QuickReportImage->QRLabel12, QStringLiteral("24"), "mm"},
        {"grasse", QuickReportImage->QRLabel18, QStringLiteral("17,2"), "%"},
    };
    for (const auto &line : lines) {
        const QRectF box = line.value->Bounds;
        QCOMPARE(wordsIn(words, box), QStringList{line.text});
        const QRectF row(0, box.top(), 189.97, box.height());
        const QStringList onRow = wordsIn(words, row);
        QVERIFY2(onRow.contains(QString::fromUtf8(line.caption)), qPrintable(onRow.join(' ')));
        if (line.unit)
            QCOMPARE(onRow.last(), QString::fromLatin1(line.unit));
    }

    // A few places against the millimetres: the first word of a box starts
    // at its left edge, and its glyph box's top is the line's top.
    auto firstWordIn = [&](const TQRPrintable *element) {
        const QRectF paper = element->Bounds.translated(Margin, Margin);
        for (const Word &w : words)
            if (paper.contains(w.box.center()))
                return w.box;
        return QRectF();
    };
    const TQRLabel *placed[] = {QuickReportImage->QRLabel2, QuickReportImage->QRLabel15, QuickReportImage->QRLabel21,
                                QuickReportImage->QRLabel32, QuickReportImage->QRLabel12, QuickReportImage->QRLabel13};
    // 12 pt text stands 12 pt high on paper and a bit more with its
    // ascent and descent, whatever the printer's resolution.
    const double glyphHeight = firstWordIn(QuickReportImage->QRLabel2).height();
    QVERIFY2(glyphHeight > mmFromPoints(12) && glyphHeight < mmFromPoints(12 * 1.25),
             qPrintable(QStringLiteral("12 pt text %1 mm high").arg(glyphHeight)));
    for (const TQRLabel *element : placed) {
        const QRectF box = firstWordIn(element);
        QVERIFY2(!box.isNull(), qPrintable(element->objectName()));
        if (element->Alignment == taLeftJustify)
            QVERIFY2(std::abs(box.left() - (Margin + element->Bounds.left())) <= PositionSlack,
                     qPrintable(QStringLiteral("%1 left at %2 mm").arg(element->objectName()).arg(box.left() - Margin)));
        QVERIFY2(std::abs(box.top() - (Margin + element->Bounds.top())) <= PositionSlack,
                 qPrintable(QStringLiteral("%1 top at %2 mm").arg(element->objectName()).arg(box.top() - Margin)));
    }
    QCOMPARE(wordsIn(words, QuickReportImage->QRLabel1->Bounds).join(' '),
             QStringLiteral("Calcul de la masse grasse"));
    QCOMPARE(wordsIn(words, QuickReportImage->QRLabel19->Bounds), QStringList{QStringLiteral("Remarques")});
    QCOMPARE(wordsIn(words, QuickReportImage->QRLabel13->Bounds).join(' '),
             QStringLiteral("Version 2.0 , ") + QStringLiteral(QUOBELIN_MAKER_NOTICE));
    QRectF title;
    for (const Word &w : words)
        if (QuickReportImage->QRLabel1->Bounds.translated(Margin, Margin).contains(w.box.center()))
            title = title.united(w.box);
    const double titleMiddle = Margin + 66.15 + 97.90 / 2;
    QVERIFY2(std::abs(title.center().x() - titleMiddle) <= PositionSlack,
             qPrintable(QStringLiteral("title centred at %1 mm").arg(title.center().x() - Margin)));

    // The legend: shares then labels, under the pie, inside the chart box.
    const QStringList inChart = wordsIn(words, QuickReportImage->QRChart1->Bounds);
    QCOMPARE(inChart.join(' '), QStringLiteral("17,2 % MASSE GRASSE 82,8 % MASSE NON GRASSE"));

    const QImage page = renderPage(job.pdf, work_.filePath(QStringLiteral("startup")));
    QCOMPARE(page.size(), QSize(qRound(210 * RenderDpi / 25.4), qRound(297 * RenderDpi / 25.4)));

    // The slices in their colours.
    const QVector<QPointF> samples = sliceSamples(*QuickReportImage->Series1);
    QCOMPARE(samples.size(), 2);
    QVERIFY2(near(pixelAtMm(page, samples[0]), QColor(255, 128, 0), 12), "fat slice is not orange");
    QVERIFY2(near(pixelAtMm(page, samples[1]), QColor(128, 64, 0), 12), "lean slice is not brown");

    // The "Remarques" bar, its edges in place.
    const QColor bar(118, 57, 3);
    const QRectF remarks = QuickReportImage->QRLabel19->Bounds.translated(Margin, Margin);
    QVERIFY(near(pixelAtMm(page, remarks.topLeft() + QPointF(1.0, 1.0)), bar, 6));
    QVERIFY(near(pixelAtMm(page, remarks.bottomRight() - QPointF(1.0, 1.0)), bar, 6));
    QVERIFY(near(pixelAtMm(page, remarks.topLeft() - QPointF(0, 0.6)), Qt::white, 6));
    QVERIFY(near(pixelAtMm(page, remarks.bottomLeft() + QPointF(0, 0.6)), Qt::white, 6));

    // The banner at its own size, centred in its box: at 96 dpi its pixels
    // land one to one on the page, down to the letters.
    const QImage banner = QImage(QString::fromLatin1(Pictures::Banner)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(banner.size(), QSize(140, 1044));
    const QRectF bannerBox = QuickReportImage->QRImage1->Bounds.translated(Margin, Margin);
    const QPointF origin(pixelsFromMm(bannerBox.center().x()) - banner.width() / 2.0,
                         pixelsFromMm(bannerBox.center().y()) - banner.height() / 2.0);
    double difference = 0;
    int count = 0;
    for (int y = 2; y < banner.height() - 2; y += 3)
        for (int x = 2; x < banner.width() - 2; x += 3) {
            const QColor expected = banner.pixelColor(x, y);
            const QColor seen = page.pixelColor(qRound(origin.x() + x), qRound(origin.y() + y));
            difference += std::abs(expected.red() - seen.red()) + std::abs(expected.green() - seen.green())
                          + std::abs(expected.blue() - seen.blue());
            ++count;
        }
    QVERIFY2(difference / count / 3 < 12, qPrintable(QStringLiteral("banner differs by %1").arg(difference / count / 3)));
    // Outside its box, in the left margin, the paper stays white.
    QVERIFY(near(pixelAtMm(page, QPointF(5, 150)), Qt::white, 3));

    QVERIFY(QFile::copy(job.pdf, work_.filePath(QStringLiteral("startup.pdf"))));
}

void TestSheetPrint::answerOtherThanYesPrintsNothing_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Non") << int(mrNo);
    QTest::newRow("closed") << int(mrCancel);
}

void TestSheetPrint::answerOtherThanYesPrintsNothing()
{
    QFETCH(int, answer);
    const int before = spooledJobCount();
    QuickReportImage->QRLabel2->SetCaption(QStringLiteral("avant"));
    Form1->EditNOM->SetText(QStringLiteral("APRES"));
    print(answer);
    QCOMPARE(questions_, QStringList{PrintQuestion});
    QCOMPARE(QuickReportImage->QRLabel2->Caption(), QStringLiteral("avant"));
    QCOMPARE(spooledJobCount(), before);
    QVERIFY(errors_.isEmpty());
    Form1->EditNOM->SetText(QStringLiteral("VELMONDE"));
}

void TestSheetPrint::twoPrintsGiveTwoIdenticalJobs()
{
    print(mrYes);
    print(mrYes);
    QVERIFY(errors_.isEmpty());
    const QVector<CapturedJob> jobs = waitForJobs(2);
    QCOMPARE(jobs.size(), 2);
    QStringList pages;
    for (const CapturedJob &job : jobs) {
        QCOMPARE(job.title, JobTitle);
        QVERIFY(run(QStringLiteral("pdfinfo"), {job.pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // The creation time differs when the two prints straddle a second.
        pages << pageText(job.pdf);
    }
    QCOMPARE(pages[0], pages[1]);
    const QImage first = renderPage(jobs[0].pdf, work_.filePath(QStringLiteral("first")));
    const QImage second = renderPage(jobs[1].pdf, work_.filePath(QStringLiteral("second")));
    QVERIFY(!first.isNull());
    QVERIFY(first == second);
}

void TestSheetPrint::rejectingQueueShowsError()
{
    runAdmin(QStringLiteral("cupsreject"), {queue_});
    const int before = spooledJobCount();
    print(mrYes);
    runAdmin(QStringLiteral("cupsaccept"), {queue_});
    QCOMPARE(errors_.size(), 1);
    qInfo("error display: %s", qPrintable(errors_.first()));
    QCOMPARE(errors_.first(),
             QStringLiteral("Impossible d'imprimer sur l'imprimante « %1 » : l'imprimante n'accepte pas de travaux.")
                 .arg(queue_));
    QCOMPARE(spooledJobCount(), before);
    QVERIFY(!QuickReportImage->Printing());

    // The program goes on: the next print goes through.
    errors_.clear();
    print(mrYes);
    QVERIFY(errors_.isEmpty());
    QCOMPARE(waitForJobs(1).size(), 1);
}

// With no queue at all, "&Oui" offers a PDF file: the same page the printer
// got, proposed in the documents folder under the surname and the day of the
// examination; a folder nobody may write to, or a disk that fills up
// midway, gives the error display and leaves no file behind.
void TestSheetPrint::noPrinterOffersPdf_data()
{
    QTest::addColumn<int>("offer");     // the answer to the offer
    QTest::addColumn<QString>("typed"); // in the save dialog, empty to cancel
    QTest::addColumn<QString>("saved"); // the file that must exist after
    QTest::addColumn<bool>("readOnly"); // the folder
    QTest::addColumn<bool>("full");     // the disk fills up after a few bytes
    QTest::newRow("saved") << int(mrYes) << QStringLiteral("fiche.pdf") << QStringLiteral("fiche.pdf") << false
                           << false;
    QTest::newRow("read-only folder") << int(mrYes) << QStringLiteral("fiche.pdf") << QString() << true << false;
    QTest::newRow("disk full midway") << int(mrYes) << QStringLiteral("fiche.pdf") << QString() << false << true;
    QTest::newRow("dialog cancelled") << int(mrYes) << QString() << QString() << false << false;
    QTest::newRow("Non") << int(mrNo) << QStringLiteral("fiche.pdf") << QString() << false << false;
}

void TestSheetPrint::noPrinterOffersPdf()
{
    QFETCH(int, offer);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(bool, readOnly);
    QFETCH(bool, full);
    const QString startup = work_.filePath(QStringLiteral("startup.pdf"));
    QVERIFY2(QFile::exists(startup), "the start-up sample was not printed first");

    // A folder of its own for each row; the read-only one is read-only for
    // root too, whose file access the dialog's answer hands to nobody.
    QDir folder(work_.filePath(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    QVERIFY(QFile::setPermissions(work_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadOther | QFile::ExeOther));
    if (readOnly)
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                         | QFile::ExeOther));
    const bool dropRoot = readOnly && ::geteuid() == 0;
    // A full disk as a limit on the size of the files the process writes:
    // the write fails (EFBIG) past the first bytes, as ENOSPC would.
    rlimit sizes{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &sizes), 0);
    const rlimit unlimited = sizes;
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    QStringList proposed;
    PromptForFileNameHook = [&](const QString &start, const QString &name) {
        proposed << start << name;
        // The dialog again, after an error: cancelled.
        if (proposed.size() > 2)
            return QString();
        if (dropRoot)
            ::setfsuid(65534);
        if (full) {
            rlimit small = unlimited;
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        return typed.isEmpty() ? QString() : folder.filePath(typed);
    };

    const QString uri = qEnvironmentVariable("QUOBELIN_CUPS_URI");
    runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue_});
    pdfAnswer_ = offer;
    print(mrYes);
    if (dropRoot)
        ::setfsuid(0);
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, oldSignal);
    PromptForFileNameHook = nullptr;
    // Back again, but no longer the spooler's default.
    runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue_, QStringLiteral("-E"), QStringLiteral("-v"), uri});

    QCOMPARE(questions_, (QStringList{PrintQuestion, PdfQuestion}));
    // The boxes are filled all the same.
    QCOMPARE(QuickReportImage->QRLabel2->Caption(), QStringLiteral("VELMONDE"));
    QCOMPARE(QDir(capture_).entryList({QStringLiteral("*.title")}, QDir::Files).size(), captured_);
    if (offer != mrYes) {
        QVERIFY(proposed.isEmpty());
    } else {
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        QStringList expected{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                             QStringLiteral("VELMONDE ") + today + QStringLiteral(".pdf")};
        // After the error box, the dialog opens again with the name chosen.
        if (readOnly || full)
            expected << folder.path() << typed;
        QCOMPARE(proposed, expected);
    }
    if (readOnly) {
        QCOMPARE(errors_, QStringList{QStringLiteral("Impossible d'enregistrer le fichier « %1 » : "
                                                     "le dossier est protégé en écriture.")
                                          .arg(folder.filePath(typed))});
    } else if (full) {
        QCOMPARE(errors_, QStringList{QStringLiteral("Impossible d'enregistrer le fichier « %1 » : "
                                                     "le fichier est trop volumineux pour le disque.")
                                          .arg(folder.filePath(typed))});
    } else {
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    }
    // Only the saved file, nothing half written beside it, hidden or not.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), saved.isEmpty() ? QStringList() : QStringList{saved});
    if (!saved.isEmpty()) {
        const QString pdf = folder.filePath(saved);
        QCOMPARE(pageCount(pdf), 1);
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).contains(
            QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts"))));
        QCOMPARE(pageText(pdf), pageText(startup));
    }
}

// The spooler answered earlier in the run; once it has gone away a print is
// an error on the display, and the program goes on.
void TestSheetPrint::spoolerGoneShowsError()
{
    print(mrYes);
    QCOMPARE(waitForJobs(1).size(), 1);
    questions_.clear();
    const QByteArray server = cupsServer();
    const QByteArray gone = QFile::encodeName(work_.filePath(QStringLiteral("no-spooler.sock")));
    UseSpooler(gone);
    const int before = spooledJobCount();
    print(mrYes);
    UseSpooler(server);
    // The program keeps nothing of earlier prints: it cannot know which
    // printer it would have used.
    QCOMPARE(errors_, QStringList{QStringLiteral("Impossible d'imprimer : le service d'impression ne répond pas.")});
    QCOMPARE(spooledJobCount(), before);
    QVERIFY(!QuickReportImage->Printing());
}

void TestSheetPrint::withoutDefaultTheFirstPrinterServes()
{
    QVERIFY(!run(QStringLiteral("lpstat"), {QStringLiteral("-d")}).contains(queue_));
    print(mrYes);
    QVERIFY(errors_.isEmpty());
    const QVector<CapturedJob> jobs = waitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().title, JobTitle);
    runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue_});
}

// Printed right after "Nouveau": the texts it left, an empty "Masse grasse"
// box and a chart without slices or legend.
void TestSheetPrint::afterNouveau()
{
    const QVector<QPointF> samples = sliceSamples(*QuickReportImage->Series1);
    Form1->Image3Click(nullptr);
    QCOMPARE(QuickReportImage->Series1->Count(), 0);
    print(mrYes);
    QVERIFY(errors_.isEmpty());
    const QVector<CapturedJob> jobs = waitForJobs(1);
    QCOMPARE(jobs.size(), 1);
    const QVector<Word> words = wordsOf(jobs.first().pdf);
    QVERIFY(wordsIn(words, QuickReportImage->QRLabel18->Bounds).isEmpty());
    QVERIFY(wordsIn(words, QuickReportImage->QRLabel2->Bounds).isEmpty());
    QCOMPARE(wordsIn(words, QuickReportImage->QRLabel12->Bounds), QStringList{QStringLiteral("00")});
    QCOMPARE(wordsIn(words, QuickReportImage->QRLabel4->Bounds), QStringList{QStringLiteral("00/00/0000")});
    QCOMPARE(wordsIn(words, QuickReportImage->QRLabel6->Bounds), QStringList{QStringLiteral("Masculin")});
    QVERIFY(wordsIn(words, QuickReportImage->QRChart1->Bounds).isEmpty());
    // Captions and units still print.
    QCOMPARE(textsOf(words).count(QStringLiteral("mm")), 4);
    QVERIFY(textsOf(words).contains(QStringLiteral("%")));

    const QImage page = renderPage(jobs.first().pdf, work_.filePath(QStringLiteral("nouveau")));
    for (const QPointF &sample : samples)
        QVERIFY(near(pixelAtMm(page, sample), Qt::white, 3));
}

// The question box itself answered once it has been up a while (the sheet
// is drawn meanwhile when its results are current): the job is the one the
// same print answered at once gives, and "Non" leaves the sheet as it was.
void TestSheetPrint::answeredOnTheBox_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("skinfold"); // typed without "Calculer"; empty: none
    QTest::addColumn<QString>("surname");  // set by the program while asked; empty: none
    QTest::newRow("Oui, results current") << int(mrYes) << QString() << QString();
    QTest::newRow("Oui, a skinfold typed since Calculer") << int(mrYes) << QStringLiteral("30") << QString();
    QTest::newRow("Oui, the surname changed while asked") << int(mrYes) << QString() << QStringLiteral("PENDANT");
    QTest::newRow("Non, results current") << int(mrNo) << QString() << QString();
}

void TestSheetPrint::answeredOnTheBox()
{
    QFETCH(int, answer);
    QFETCH(QString, skinfold);
    QFETCH(QString, surname);
    const QString tricipital = Form1->Edit2->Text();
    if (!skinfold.isEmpty())
        Form1->Edit2->SetText(skinfold);
    Form1->EditNOM->SetText(QStringLiteral("SURLABOITE"));
    QuickReportImage->QRLabel2->SetCaption(QStringLiteral("avant"));
    const int before = spooledJobCount();

    const QString total = Form1->Edit13->Text();
    QString totalWhileAsked;
    QStringList asked;
    QTimer answering;
    QDeadlineTimer upFor;
    bool up = false;
    answering.setInterval(10);
    connect(&answering, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!up) {
            up = true;
            asked << box->text();
            upFor.setRemainingTime(400);
        }
        if (!upFor.hasExpired())
            return;
        for (QAbstractButton *button : box->buttons())
            if (button->text() == (answer == mrYes ? QStringLiteral("&Oui") : QStringLiteral("&Non"))) {
                up = false;
                totalWhileAsked = Form1->Edit13->Text();
                if (!surname.isEmpty())
                    Form1->EditNOM->SetText(surname);
                button->click();
            }
    });
    const auto hook = std::move(MessageDlgHook);
    MessageDlgHook = nullptr;
    answering.start();
    Dispatch([] { Form1->Image11Click(nullptr); });
    answering.stop();
    QVERIFY(PrintsEnded());
    MessageDlgHook = hook;
    QCOMPARE(asked, QStringList{BreakableText(PrintQuestion)});
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join(QLatin1Char('\n'))));
    // Results are computed once the answer is given, not while it is asked.
    QCOMPARE(totalWhileAsked, total);

    if (answer != mrYes) {
        QCOMPARE(QuickReportImage->QRLabel2->Caption(), QStringLiteral("avant"));
        QCOMPARE(spooledJobCount(), before);
    } else {
        // The same print answered at once: nothing drawn beforehand.
        print(mrYes);
        QVERIFY(errors_.isEmpty());
        const QVector<CapturedJob> jobs = waitForJobs(2);
        QCOMPARE(jobs.size(), 2);
        const QVector<Word> words = wordsOf(jobs[0].pdf);
        QCOMPARE(wordsIn(words, QuickReportImage->QRLabel2->Bounds),
                 QStringList{surname.isEmpty() ? QStringLiteral("SURLABOITE") : surname});
        QCOMPARE(wordsIn(words, QuickReportImage->QRLabel12->Bounds), QStringList{Form1->Edit13->Text()});
        if (!skinfold.isEmpty())
            QCOMPARE(wordsIn(words, QuickReportImage->QRLabel7->Bounds), QStringList{skinfold});
        QCOMPARE(pageText(jobs[0].pdf), pageText(jobs[1].pdf));
        const QImage onTheBox = renderPage(jobs[0].pdf, work_.filePath(QStringLiteral("box")));
        const QImage atOnce = renderPage(jobs[1].pdf, work_.filePath(QStringLiteral("once")));
        QVERIFY(!onTheBox.isNull());
        QVERIFY(onTheBox == atOnce);
    }
    Form1->EditNOM->SetText(QStringLiteral("VELMONDE"));
    Form1->Edit2->SetText(tricipital);
    Form1->Image9Click(nullptr);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestSheetPrint test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sheet_print.moc"
