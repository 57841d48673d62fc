/*
 * Matrices go as type, rows and columns followed by the raw bytes of each row, with -1 alone
 * standing for an empty or non-2-D matrix. Writing row by row sends a submatrix view packed, and
 * reading rebuilds it as one continuous block. Every refusal sets ReadCorruptData, so later reads
 * stop at their status checks. The small OpenCV types go field by field through the header's int
 * and float forms, in the order they are written.
 */
#include "modelstream.h"

#include <limits>

namespace ModelStream {

namespace {

// No model holds a matrix larger than a frame of 64 Mpixel.
constexpr qint64 kMostElements = qint64(64) << 20;

void refuse(QDataStream& s) { s.setStatus(QDataStream::ReadCorruptData); }

} // namespace

void put(QDataStream& s, const cv::Mat& m)
{
    if (m.empty() || m.dims != 2) {
        s << qint32(-1);
        return;
    }
    s << qint32(m.type()) << qint32(m.rows) << qint32(m.cols);
    const int rowBytes = int(m.cols * m.elemSize());
    for (int r = 0; r < m.rows; ++r)
        s.writeRawData(reinterpret_cast<const char*>(m.ptr(r)), rowBytes);
}

void get(QDataStream& s, cv::Mat& m)
{
    // Released first, so a -1 marker or any failed read leaves m empty.
    m.release();
    qint32 type = 0, rows = 0, cols = 0;
    s >> type;
    if (s.status() != QDataStream::Ok || type == -1)
        return;
    s >> rows >> cols;
    if (s.status() != QDataStream::Ok)
        return;
    const int depth = CV_MAT_DEPTH(type), channels = CV_MAT_CN(type);
    // Rebuilding the type from its depth and channels rejects any stray bits; 8192 by 8192
    // elements is the most allowed.
    if (type < 0 || type != CV_MAKETYPE(depth, channels) || channels > 4 || rows <= 0 || cols <= 0
        || qint64(rows) * qint64(cols) > kMostElements) {
        refuse(s);
        return;
    }
    // Nothing is allocated for more bytes than the stream still holds.
    const qint64 bytes = qint64(rows) * qint64(cols) * qint64(CV_ELEM_SIZE(type));
    // Without a device, only the int limit applies.
    if (bytes > std::numeric_limits<int>::max() || (s.device() && s.device()->bytesAvailable() < bytes)) {
        refuse(s);
        return;
    }
    cv::Mat read(rows, cols, type);
    if (s.readRawData(reinterpret_cast<char*>(read.data), int(bytes)) != bytes) {
        refuse(s);
        return;
    }
    // m gets the matrix only after all of its bytes have arrived.
    m = read;
}

void put(QDataStream& s, const cv::Rect& r) { s << qint32(r.x) << qint32(r.y) << qint32(r.width) << qint32(r.height); }

void get(QDataStream& s, cv::Rect& r)
{
    get(s, r.x);
    get(s, r.y);
    get(s, r.width);
    get(s, r.height);
}

void put(QDataStream& s, const cv::Size& z) { s << qint32(z.width) << qint32(z.height); }

void get(QDataStream& s, cv::Size& z)
{
    get(s, z.width);
    get(s, z.height);
}

void put(QDataStream& s, const cv::Point& p) { s << qint32(p.x) << qint32(p.y); }

void get(QDataStream& s, cv::Point& p)
{
    get(s, p.x);
    get(s, p.y);
}

void put(QDataStream& s, const cv::Point2f& p)
{
    put(s, p.x);
    put(s, p.y);
}

void get(QDataStream& s, cv::Point2f& p)
{
    get(s, p.x);
    get(s, p.y);
}

void put(QDataStream& s, const cv::KeyPoint& k)
{
    put(s, k.pt);
    put(s, k.size);
    put(s, k.angle);
    put(s, k.response);
    put(s, k.octave);
    put(s, k.class_id);
}

void get(QDataStream& s, cv::KeyPoint& k)
{
    get(s, k.pt);
    get(s, k.size);
    get(s, k.angle);
    get(s, k.response);
    get(s, k.octave);
    get(s, k.class_id);
}

int getCount(QDataStream& s, int most)
{
    qint32 n = 0;
    s >> n;
    if (s.status() != QDataStream::Ok)
        return 0;
    // Each element takes at least one byte, so a count above the bytes left cannot be real.
    if (n < 0 || n > most || (s.device() && s.device()->bytesAvailable() < n)) {
        refuse(s);
        return 0;
    }
    return n;
}

} // namespace ModelStream
