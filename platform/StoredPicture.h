// SPDX-License-Identifier: GPL-3.0-or-later
// A picture stored decoded: its pixels exactly as the image reader gives
// them, packed in runs of equal pixels behind a small header, so that
// showing it needs no image decoder. The build writes them
// (assets/store_pictures, ui/Principal/draw_title); the program unpacks them.
//
// The packing: the pixel bytes as 32-bit words (a QImage row is a whole
// number of them), in blocks. A block's first word n is either a run,
// n = RunFlag | count, followed by the one word repeated count times, or
// n = count literal words that follow. The drawn pictures are mostly flat:
// the main window's background packs from 1.2 MB to 94 KB, and unpacking is
// filling memory, unlike inflating or decoding a JPEG.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QRgb>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <sys/mman.h>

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
    uint32_t dataBytes; // bytes of pixels, unpacked
    uint32_t checksum; // FNV-1a over the colour table and the unpacked pixels
    uint32_t packedBytes; // bytes of packed pixels after the colour table
};

inline constexpr char Magic[4] = {'Q', 'B', 'P', '2'};
inline constexpr uint32_t RunFlag = 0x80000000u;
// A run shorter than this stays among the literal words.
inline constexpr qsizetype ShortestRun = 3;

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

inline QByteArray Pack(const uint32_t *words, qsizetype count)
{
    QList<uint32_t> packed;
    const auto literals = [&](qsizetype from, qsizetype to) {
        if (from < to) {
            packed << uint32_t(to - from);
            for (qsizetype w = from; w < to; ++w)
                packed << words[w];
        }
    };
    qsizetype literalFrom = 0;
    qsizetype i = 0;
    while (i < count) {
        qsizetype end = i + 1;
        while (end < count && words[end] == words[i])
            ++end;
        if (end - i >= ShortestRun) {
            literals(literalFrom, i);
            packed << (RunFlag | uint32_t(end - i)) << words[i];
            literalFrom = end;
        }
        i = end;
    }
    literals(literalFrom, count);
    return QByteArray(reinterpret_cast<const char *>(packed.constData()),
                      packed.size() * qsizetype(sizeof(uint32_t)));
}

// Unpacks into `out`, which holds exactly `count` words; false when the
// packed words do not fill it exactly.
inline bool Unpack(const uchar *packed, qsizetype bytes, uint32_t *out, qsizetype count)
{
    if (bytes % qsizetype(sizeof(uint32_t)) != 0)
        return false;
    const auto word = [packed](qsizetype i) {
        uint32_t w;
        std::memcpy(&w, packed + i * qsizetype(sizeof w), sizeof w);
        return w;
    };
    const qsizetype words = bytes / qsizetype(sizeof(uint32_t));
    qsizetype in = 0;
    qsizetype done = 0;
    while (in < words) {
        const uint32_t block = word(in++);
        const qsizetype length = qsizetype(block & ~RunFlag);
        if (length == 0 || length > count - done)
            return false;
        if (block & RunFlag) {
            if (in >= words)
                return false;
            std::fill_n(out + done, length, word(in++));
        } else {
            if (length > words - in)
                return false;
            std::memcpy(out + done, packed + in * qsizetype(sizeof(uint32_t)), size_t(length) * sizeof(uint32_t));
            in += length;
        }
        done += length;
    }
    return done == count;
}

inline QByteArray Store(const QImage &image)
{
    const QByteArray packed =
        Pack(reinterpret_cast<const uint32_t *>(image.constBits()), image.sizeInBytes() / qsizetype(sizeof(uint32_t)));
    Header header;
    std::memcpy(header.magic, Magic, sizeof Magic);
    header.width = uint32_t(image.width());
    header.height = uint32_t(image.height());
    header.format = uint32_t(image.format());
    header.bytesPerLine = uint32_t(image.bytesPerLine());
    header.colours = uint32_t(image.colorCount());
    header.dataBytes = uint32_t(image.sizeInBytes());
    header.checksum = Checksum(image);
    header.packedBytes = uint32_t(packed.size());
    QByteArray stored(reinterpret_cast<const char *>(&header), sizeof header);
    const QList<QRgb> table = image.colorTable();
    stored.append(reinterpret_cast<const char *>(table.constData()), qsizetype(table.size() * qsizetype(sizeof(QRgb))));
    stored.append(packed);
    return stored;
}

// An image of that size and format. A large one gets its memory from the
// kernel with its pages already in place (MAP_POPULATE, mmap(2)): filled
// page by page, 4.8 MB of pixels would fault 1,170 times.
inline QImage blank(int width, int height, QImage::Format format, uint32_t bytes)
{
    constexpr uint32_t Large = 256 * 1024;
    const QImage layout(1, 1, format);
    const qsizetype bytesPerLine = ((qsizetype(width) * layout.depth() + 31) / 32) * 4;
    if (bytes < Large || bytesPerLine * height != qsizetype(bytes))
        return QImage(width, height, format);
    void *memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED)
        return QImage(width, height, format);
    struct Mapping {
        void *memory;
        size_t bytes;
    };
    return QImage(
        static_cast<uchar *>(memory), width, height, bytesPerLine, format,
        [](void *info) {
            auto *mapping = static_cast<Mapping *>(info);
            ::munmap(mapping->memory, mapping->bytes);
            delete mapping;
        },
        new Mapping{memory, bytes});
}

// A stored picture's parts, checked: its header, its colour table and its
// packed words, whose blocks fill the picture exactly. Points into the
// stored bytes.
struct Packed {
    Header header{};
    const uchar *table = nullptr;
    const uchar *words = nullptr;
    bool isNull() const { return words == nullptr; }
};

inline uint32_t wordAt(const uchar *bytes, qsizetype i)
{
    uint32_t w;
    std::memcpy(&w, bytes + i * qsizetype(sizeof w), sizeof w);
    return w;
}

// The parts of the stored bytes; null when they do not hold a whole
// picture. Walks the blocks once (3,693 of them for the background at
// 200 %), writing nothing.
inline Packed Parse(const uchar *data, qint64 size)
{
    Packed parts;
    Header &header = parts.header;
    if (!data || size < qint64(sizeof header))
        return {};
    std::memcpy(&header, data, sizeof header);
    const qint64 tableBytes = qint64(header.colours) * qint64(sizeof(QRgb));
    if (std::memcmp(header.magic, Magic, sizeof Magic) != 0 || header.format == QImage::Format_Invalid
        || header.format >= QImage::NImageFormats || header.width == 0 || header.height == 0
        || header.width > 0x4000 || header.height > 0x4000
        || qint64(sizeof header) + tableBytes + qint64(header.packedBytes) != size
        || qint64(header.bytesPerLine) * header.height != header.dataBytes || header.dataBytes % sizeof(uint32_t) != 0
        || header.packedBytes % sizeof(uint32_t) != 0)
        return {};
    const uchar *words = data + sizeof header + tableBytes;
    const qsizetype count = qsizetype(header.dataBytes / sizeof(uint32_t));
    const qsizetype packed = qsizetype(header.packedBytes / sizeof(uint32_t));
    qsizetype in = 0;
    qsizetype done = 0;
    while (in < packed) {
        const uint32_t block = wordAt(words, in++);
        const qsizetype length = qsizetype(block & ~RunFlag);
        if (length == 0 || length > count - done)
            return {};
        const qsizetype carried = (block & RunFlag) ? 1 : length;
        if (carried > packed - in)
            return {};
        in += carried;
        done += length;
    }
    if (done != count)
        return {};
    parts.table = data + sizeof header;
    parts.words = words;
    return parts;
}

// The picture the parts hold, in memory of its own; a null image when
// memory for it cannot be had.
inline QImage Unpacked(const Packed &parts)
{
    if (parts.isNull())
        return {};
    const Header &header = parts.header;
    QImage image = blank(int(header.width), int(header.height), QImage::Format(header.format), header.dataBytes);
    if (image.isNull() || image.bytesPerLine() != qsizetype(header.bytesPerLine)
        || image.sizeInBytes() != qsizetype(header.dataBytes))
        return {};
    if (!Unpack(parts.words, qsizetype(header.packedBytes), reinterpret_cast<uint32_t *>(image.bits()),
                image.sizeInBytes() / qsizetype(sizeof(uint32_t))))
        return {};
    if (header.colours > 0) {
        QList<QRgb> table(qsizetype(header.colours));
        std::memcpy(table.data(), parts.table, size_t(header.colours) * sizeof(QRgb));
        image.setColorTable(table);
    }
    return image;
}

// The picture the stored bytes hold, in memory of its own; a null image
// when the bytes do not hold a whole picture. The checksum is the build's
// and the tests' to verify, not start-up's.
inline QImage Read(const uchar *data, qint64 size, Header *headerOut = nullptr)
{
    const Packed parts = Parse(data, size);
    QImage image = Unpacked(parts);
    if (headerOut && !image.isNull())
        *headerOut = parts.header;
    return image;
}

// Unpacks, of a picture of 32-bit pixels with no padding at the ends of
// its rows, only what `region` covers (in the picture's pixels, within
// it) into the 32-bit rows at `target` (`bytesPerLine` apart), the
// picture's top-left corner at `at`; the region moved by `at` must lie
// within the target. Nothing else of the target is written.
inline void UnpackInto(const Packed &parts, const QRegion &region, uchar *target, qsizetype bytesPerLine, QPoint at)
{
    const Header &header = parts.header;
    if (parts.isNull() || region.isEmpty() || header.colours != 0
        || qsizetype(header.bytesPerLine) != qsizetype(header.width) * qsizetype(sizeof(uint32_t)))
        return;
    // The region's rectangles come in bands of rows, left to right.
    struct Span {
        qsizetype left, right; // right excluded
    };
    struct Band {
        qsizetype top, bottom; // rows, bottom included
        const Span *first, *last;
    };
    const qsizetype rects = region.rectCount();
    std::unique_ptr<Span[]> spans(new Span[size_t(rects)]);
    std::unique_ptr<Band[]> bands(new Band[size_t(rects)]);
    Band *added = bands.get();
    Span *span = spans.get();
    for (const QRect &rect : region) {
        if (added == bands.get() || added[-1].top != rect.top())
            *added++ = Band{rect.top(), rect.bottom(), span, span};
        *span++ = Span{rect.left(), rect.right() + 1};
        added[-1].last = span;
    }
    const Band *band = bands.get();
    const Band *const bandsEnd = added;
    const qsizetype width = qsizetype(header.width);
    const qsizetype packed = qsizetype(header.packedBytes / sizeof(uint32_t));
    const uchar *const words = parts.words;
    // The place of the block's next pixel: row y, column x.
    qsizetype y = 0;
    qsizetype x = 0;
    qsizetype in = 0;
    // Blocks that end above the first band are passed over by their length
    // alone: a repaint of a field near the bottom reads no more than that.
    const qsizetype firstWord = bands[0].top * width;
    qsizetype passed = 0;
    while (in < packed) {
        const uint32_t head = wordAt(words, in);
        const qsizetype length = qsizetype(head & ~RunFlag);
        if (passed + length > firstWord)
            break;
        passed += length;
        in += 1 + ((head & RunFlag) ? 1 : length);
    }
    y = passed / width;
    x = passed - y * width;
    while (in < packed) {
        const uint32_t block = wordAt(words, in++);
        qsizetype left = qsizetype(block & ~RunFlag);
        const bool run = block & RunFlag;
        const uint32_t value = run ? wordAt(words, in) : 0;
        const uchar *literal = words + in * qsizetype(sizeof(uint32_t));
        in += run ? 1 : left;
        // Rows above the band: skipped whole.
        if (y < band->top) {
            const qsizetype skip = std::min(left, band->top * width - (y * width + x));
            const qsizetype to = y * width + x + skip;
            y = to / width;
            x = to - y * width;
            left -= skip;
            literal += skip * qsizetype(sizeof(uint32_t));
        }
        while (left > 0) {
            const qsizetype n = std::min(left, width - x);
            auto *line = reinterpret_cast<uint32_t *>(target + (at.y() + y) * bytesPerLine) + at.x();
            for (const Span *s = band->first; s != band->last; ++s) {
                const qsizetype from = std::max(x, s->left);
                const qsizetype to = std::min(x + n, s->right);
                if (from >= to)
                    continue;
                uint32_t *out = line + from;
                const qsizetype count = to - from;
                if (run) {
                    std::fill_n(out, count, value);
                } else if (count < 16) {
                    const uchar *source = literal + (from - x) * qsizetype(sizeof(uint32_t));
                    for (qsizetype i = 0; i < count; ++i)
                        std::memcpy(out + i, source + i * qsizetype(sizeof(uint32_t)), sizeof(uint32_t));
                } else {
                    std::memcpy(out, literal + (from - x) * qsizetype(sizeof(uint32_t)), size_t(count) * sizeof(uint32_t));
                }
            }
            x += n;
            left -= n;
            literal += n * qsizetype(sizeof(uint32_t));
            if (x == width) {
                x = 0;
                ++y;
                while (band != bandsEnd && band->bottom < y)
                    ++band;
                if (band == bandsEnd)
                    return;
                if (y < band->top && left > 0) {
                    const qsizetype skip = std::min(left, (band->top - y) * width);
                    const qsizetype to = y * width + skip;
                    y = to / width;
                    x = to - y * width;
                    left -= skip;
                    literal += skip * qsizetype(sizeof(uint32_t));
                }
            }
        }
    }
}

} // namespace StoredPicture
