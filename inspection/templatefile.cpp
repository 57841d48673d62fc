#include "templatefile.h"

#include <QDebug>
#include <QFile>
#include <opencv2/imgproc.hpp>

#include <climits>
#include <cstring>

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

// The picture of an uncompressed 24- or 32-bit BMP (32-bit ones also with
// bit fields in the usual blue-green-red order), read from the file's bytes
// straight into Format_BGR888. Any other kind of file is left to the general
// image reader; such a BMP whose pixels lie beyond its end is damaged, and
// no picture. Every template the panel writes, and every one written before
// templates were kept in three bytes, is read here: linking a general
// decoder for them cost the start more than the reading.
Direct readDirect(const uchar* data, qint64 size, QImage& picture)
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
    // File rows are padded to four bytes.
    const qint64 fileRow = (qint64(width) * bits + 31) / 32 * 4;
    if (offset < kFileHeader + infoSize || qint64(offset) > size || fileRow * rows > size - qint64(offset))
        return Direct::Damaged;
    picture = QImage(width, int(rows), QImage::Format_BGR888);
    if (picture.isNull())
        return Direct::Damaged;
    const size_t pictureRow = size_t(width) * 3;
    for (qint64 y = 0; y < rows; ++y) {
        const uchar* from = data + offset + (bottomUp ? rows - 1 - y : y) * fileRow;
        uchar* to = picture.scanLine(int(y));
        if (bits == 24)
            std::memcpy(to, from, pictureRow);
        else
            cv::cvtColor(cv::Mat(1, width, CV_8UC4, const_cast<uchar*>(from)), cv::Mat(1, width, CV_8UC3, to),
                         cv::COLOR_BGRA2BGR);
    }
    return Direct::Read;
}

} // namespace

QImage readColour(const QString& file)
{
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        const qint64 size = f.size();
        if (const uchar* data = size > 0 ? f.map(0, size) : nullptr) {
            QImage picture;
            const Direct read = readDirect(data, size, picture);
            f.unmap(const_cast<uchar*>(data));
            if (read == Direct::Read)
                return picture;
            if (read == Direct::Damaged) {
                qWarning().noquote() << file << "is damaged: its pixels do not fit in it";
                return QImage();
            }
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

} // namespace TemplateFile
