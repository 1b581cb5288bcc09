// SPDX-License-Identifier: GPL-3.0-or-later
// Run by the build: decodes each picture once and writes its pixels, as the
// image reader gives them, packed (StoredPicture.h), to
// <output-folder>/<file name>.pixels for the program to show without a
// decoder; the pictures after --check are only
// decoded. A picture that does not decode, or decodes with a warning (a
// truncated JPEG still gives an image), fails the build.
//   store_pictures <output-folder> <picture>... [--check <picture>...]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdio>

#include "StoredPicture.h"

namespace {

bool warned = false;

void noteWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type != QtDebugMsg && type != QtInfoMsg)
        warned = true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: store_pictures <output-folder> <picture>... [--check <picture>...]\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    if (!output.mkpath(QStringLiteral(".")))
        return 1;
    qInstallMessageHandler(noteWarning);
    bool store = true;
    for (const QString &path : arguments.mid(2)) {
        if (path == QLatin1String("--check")) {
            store = false;
            continue;
        }
        warned = false;
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull() || warned) {
            std::fprintf(stderr, "store_pictures: %s: %s\n", qPrintable(path),
                         qPrintable(image.isNull() ? reader.errorString() : QStringLiteral("decoded with warnings")));
            return 1;
        }
        if (!store)
            continue;
        const QByteArray stored = StoredPicture::Store(image);
        // The stored bytes must give back the same picture.
        const QImage back = StoredPicture::Read(reinterpret_cast<const uchar *>(stored.constData()), stored.size());
        if (back != image || StoredPicture::Checksum(back) != StoredPicture::Checksum(image)) {
            std::fprintf(stderr, "store_pictures: %s: stored pixels differ\n", qPrintable(path));
            return 1;
        }
        QFile file(output.filePath(StoredPicture::PathFor(QFileInfo(path).fileName())));
        if (!file.open(QIODevice::WriteOnly) || file.write(stored) != stored.size()) {
            std::fprintf(stderr, "store_pictures: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
