// SPDX-License-Identifier: GPL-3.0-or-later
// A picture stored decoded: its pixels exactly as the image reader gives
// them, behind a small header, so that showing it needs no decoder. The
// build writes them (assets/store_pictures); the program wraps them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>
#include <cstring>

namespace StoredPicture {

// The stored form of `path` sits beside it in the resources.
inline QString PathFor(const QString &path)
{
    return path + QLatin1String(".pixels");
}

struct Header {
    char magic[4];
    uint32_t width;
    uint32_t height;
    uint32_t format; // QImage::Format
    uint32_t bytesPerLine;
    uint32_t colours; // entries of the colour table that follows
    uint32_t dataBytes; // bytes of pixels after the colour table
    uint32_t checksum; // FNV-1a over the colour table and the pixels
};

inline constexpr char Magic[4] = {'Q', 'B', 'P', '1'};

inline uint32_t Checksum(const uchar *data, size_t size, uint32_t hash = 2166136261u)
{
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 16777619u;
    }
    return hash;
}

inline uint32_t Checksum(const QImage &image)
{
    const QList<QRgb> table = image.colorTable();
    uint32_t hash = Checksum(reinterpret_cast<const uchar *>(table.constData()),
                             size_t(table.size()) * sizeof(QRgb));
    return Checksum(image.constBits(), size_t(image.sizeInBytes()), hash);
}

inline QByteArray Store(const QImage &image)
{
    Header header;
    std::memcpy(header.magic, Magic, sizeof Magic);
    header.width = uint32_t(image.width());
    header.height = uint32_t(image.height());
    header.format = uint32_t(image.format());
    header.bytesPerLine = uint32_t(image.bytesPerLine());
    header.colours = uint32_t(image.colorCount());
    header.dataBytes = uint32_t(image.sizeInBytes());
    header.checksum = Checksum(image);
    QByteArray stored(reinterpret_cast<const char *>(&header), sizeof header);
    const QList<QRgb> table = image.colorTable();
    stored.append(reinterpret_cast<const char *>(table.constData()), qsizetype(table.size() * qsizetype(sizeof(QRgb))));
    stored.append(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    return stored;
}

// The picture over the stored bytes, which must outlive it (compiled-in
// resources do); a null image when the bytes do not hold a whole picture.
// The checksum is the build's and the tests' to verify, not start-up's.
inline QImage Wrap(const uchar *data, qint64 size, Header *headerOut = nullptr)
{
    Header header;
    if (!data || size < qint64(sizeof header))
        return {};
    std::memcpy(&header, data, sizeof header);
    const qint64 tableBytes = qint64(header.colours) * qint64(sizeof(QRgb));
    if (std::memcmp(header.magic, Magic, sizeof Magic) != 0 || header.format == QImage::Format_Invalid
        || header.format >= QImage::NImageFormats
        || qint64(sizeof header) + tableBytes + qint64(header.dataBytes) != size
        || qint64(header.bytesPerLine) * header.height != header.dataBytes)
        return {};
    const uchar *bits = data + sizeof header + tableBytes;
    QImage image(bits, int(header.width), int(header.height), qsizetype(header.bytesPerLine),
                 QImage::Format(header.format));
    if (image.isNull() || image.sizeInBytes() != qsizetype(header.dataBytes))
        return {};
    if (header.colours > 0) {
        QList<QRgb> table(qsizetype(header.colours));
        std::memcpy(table.data(), data + sizeof header, size_t(tableBytes));
        image.setColorTable(table);
    }
    if (headerOut)
        *headerOut = header;
    return image;
}

} // namespace StoredPicture
