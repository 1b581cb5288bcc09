// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back what reached the private spooler: running poppler's tools on
// a captured PDF and taking its words with their places on the paper; and
// pointing the process at another spooler.
#pragma once

#include <QDebug>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cups/cups.h>

// Points this process at another spooler: libcups here, and the print's own
// thread, whose libcups reads the environment.
inline void UseSpooler(const QByteArray &server)
{
    cupsSetServer(server.constData());
    qputenv("CUPS_SERVER", server);
}

// Runs a program to its end and returns what it wrote (both channels).
inline QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        qWarning() << program << "did not finish";
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

inline double mmFromPoints(double points) { return points * 25.4 / 72.0; }

struct Word {
    QString text;
    QRectF box; // mm on the paper
};

inline QString decodeEntities(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// Every word of the document with its box, from pdftotext -bbox.
inline QVector<Word> wordsOf(const QString &pdf)
{
    const QString xhtml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QVector<Word> words;
    for (auto it = word.globalMatch(xhtml); it.hasNext();) {
        const auto m = it.next();
        const QPointF topLeft(mmFromPoints(m.captured(1).toDouble()), mmFromPoints(m.captured(2).toDouble()));
        const QPointF bottomRight(mmFromPoints(m.captured(3).toDouble()), mmFromPoints(m.captured(4).toDouble()));
        words.push_back({decodeEntities(m.captured(5)), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// The document's number of pages, -1 when pdfinfo cannot tell.
inline int pageCount(const QString &pdf)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)\\n"));
    const auto m = pages.match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
