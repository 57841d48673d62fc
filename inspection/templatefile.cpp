#include "templatefile.h"

#include <QDebug>
#include <QFile>
#include <opencv2/imgproc.hpp>

#include <climits>
#include <cstring>
#include <vector>

namespace TemplateFile {

namespace {

constexpr quint32 kNoCompression = 0; // BI_RGB
constexpr quint32 kBitFields = 3;     // BI_BITFIELDS
constexpr qint64 kMostPixels = 64LL * 1024 * 1024;

quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

enum class Direct { Read, OtherKind, Damaged };

// Where the pixels of an uncompressed 24- or 32-bit BMP lie in its bytes.
struct Layout {
    int width = 0;
    int rows = 0;
    int bits = 0;
    bool bottomUp = true;
    const uchar* pixels = nullptr;
    qint64 fileRow = 0; // file rows are padded to four bytes
};

// The layout of an uncompressed 24- or 32-bit BMP (32-bit ones also with bit
// fields in the usual blue-green-red order), whose pixels are then read
// straight into three bytes a pixel. Any other kind of file is left to the
// general image reader; such a BMP whose pixels lie beyond its end is
// damaged, and no picture. Every template the panel writes, and every one
// written before templates were kept in three bytes, is read here: linking a
// general decoder for them cost the start more than the reading.
Direct parse(const uchar* data, qint64 size, Layout& layout)
{
    constexpr qint64 kFileHeader = 14;
    if (size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M')
        return Direct::OtherKind;
    const quint32 offset = le32(data + 10);
    const quint32 infoSize = le32(data + 14);
    if (infoSize < 40 || qint64(infoSize) > size - kFileHeader)
        return Direct::OtherKind;
    const qint32 width = qint32(le32(data + 18));
    const qint32 height = qint32(le32(data + 22));
    const int planes = le16(data + 26);
    const int bits = le16(data + 28);
    const quint32 compression = le32(data + 30);
    if (planes != 1 || (bits != 24 && bits != 32) || width <= 0 || height == 0 || height == INT_MIN)
        return Direct::OtherKind;
    if (compression == kBitFields) {
        // The masks follow a 40-byte header, and lie inside a longer one.
        if (bits != 32 || kFileHeader + 40 + 12 > size)
            return Direct::OtherKind;
        const uchar* masks = data + kFileHeader + 40;
        if (le32(masks) != 0x00FF0000u || le32(masks + 4) != 0x0000FF00u || le32(masks + 8) != 0x000000FFu)
            return Direct::OtherKind;
    } else if (compression != kNoCompression) {
        return Direct::OtherKind;
    }
    const bool bottomUp = height > 0;
    const qint64 rows = bottomUp ? height : -qint64(height);
    if (qint64(width) * rows > kMostPixels)
        return Direct::Damaged;
    const qint64 fileRow = (qint64(width) * bits + 31) / 32 * 4;
    if (offset < kFileHeader + infoSize || qint64(offset) > size || fileRow * rows > size - qint64(offset))
        return Direct::Damaged;
    layout = Layout{width, int(rows), bits, bottomUp, data + offset, fileRow};
    return Direct::Read;
}

// Row y of the picture (top row 0) into `to`, three bytes a pixel.
void copyPixelRow(const Layout& l, int y, uchar* to)
{
    const uchar* from = l.pixels + (l.bottomUp ? l.rows - 1 - y : y) * l.fileRow;
    if (l.bits == 24)
        std::memcpy(to, from, size_t(l.width) * 3);
    else
        cv::cvtColor(cv::Mat(1, l.width, CV_8UC4, const_cast<uchar*>(from)), cv::Mat(1, l.width, CV_8UC3, to),
                     cv::COLOR_BGRA2BGR);
}

// The file mapped for a read; unmapped when it goes.
struct MappedFile {
    QFile file;
    const uchar* data = nullptr;
    qint64 size = 0;

    explicit MappedFile(const QString& name) : file(name)
    {
        if (file.open(QIODevice::ReadOnly)) {
            size = file.size();
            data = size > 0 ? file.map(0, size) : nullptr;
        }
    }
    ~MappedFile()
    {
        if (data)
            file.unmap(const_cast<uchar*>(data));
    }
};

void tellDamaged(const QString& file)
{
    qWarning().noquote() << file << "is damaged: its pixels do not fit in it";
}

} // namespace

QImage readColour(const QString& file)
{
    {
        const MappedFile mapped(file);
        Layout l;
        const Direct read = mapped.data ? parse(mapped.data, mapped.size, l) : Direct::OtherKind;
        if (read == Direct::Damaged) {
            tellDamaged(file);
            return QImage();
        }
        if (read == Direct::Read) {
            QImage picture(l.width, l.rows, QImage::Format_BGR888);
            if (picture.isNull()) {
                tellDamaged(file);
                return picture;
            }
            for (int y = 0; y < l.rows; ++y)
                copyPixelRow(l, y, picture.scanLine(y));
            return picture;
        }
    }
    // Anything else (a palette, another depth, compression, another
    // format): a picture of grey levels only keeps its depth, so that it is
    // told and refused; one in colour reads into the three bytes.
    const QImage picture(file);
    if (picture.isNull() || (picture.depth() <= 8 && picture.isGrayscale()))
        return picture;
    return picture.convertToFormat(QImage::Format_BGR888);
}

bool readColourInto(const QString& file, int width, int height, UninitialisedBytes& bytes)
{
    MappedColour mapped(file, width, height);
    if (!mapped.isOpen())
        return false;
    const size_t row = size_t(width) * 3;
    UninitialisedBytes read;
    read.resize(row * size_t(height));
    for (int y = 0; y < height; ++y)
        mapped.copyRow(y, read.data() + size_t(y) * row);
    bytes.swap(read);
    return true;
}

struct MappedColour::Private {
    MappedFile mapped;
    Layout layout;
    std::vector<uchar> converted; // a row of a 32-bit file in three bytes a pixel
    bool open = false;

    explicit Private(const QString& file) : mapped(file) {}
};

MappedColour::MappedColour(const QString& file, int width, int height) : d(std::make_unique<Private>(file))
{
    d->open = d->mapped.data && parse(d->mapped.data, d->mapped.size, d->layout) == Direct::Read
        && d->layout.width == width && d->layout.rows == height;
    if (d->open && d->layout.bits == 32)
        d->converted.resize(size_t(width) * 3);
}

MappedColour::~MappedColour() = default;

bool MappedColour::isOpen() const
{
    return d->open;
}

const uchar* MappedColour::row(int y)
{
    const Layout& l = d->layout;
    if (l.bits == 24)
        return l.pixels + (l.bottomUp ? l.rows - 1 - y : y) * l.fileRow;
    copyPixelRow(l, y, d->converted.data());
    return d->converted.data();
}

void MappedColour::copyRow(int y, uchar* to) const
{
    copyPixelRow(d->layout, y, to);
}

} // namespace TemplateFile
