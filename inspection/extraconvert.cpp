/*
 * Implements the conversion helpers kept for tools: splitting 4-byte pixels into planes and
 * joining them, dumping the grey table as C source, a five-frame weighted blend and a four-byte
 * pattern search.
 */
#include "conversions.h"

#include "safesave.h"

#include <QTextStream>
#include <QtDebug>
#include <algorithm>

void Gray24To8(uchar* dst, const uchar* src, int width, int height)
{
    if (!dst || !src || width <= 0 || height <= 0)
        return;
    // The size_t product keeps width times height from overflowing int.
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i)
        dst[i] = src[3 * i];
}

void ExtractRGBA(uchar* p0, uchar* p1, uchar* p2, const uchar* src, int width, int height)
{
    if (!p0 || !p1 || !p2 || !src || width <= 0 || height <= 0)
        return;
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i, src += 4) {
        p0[i] = src[0];
        p1[i] = src[1];
        p2[i] = src[2];
    }
}

void GenRGBA(const uchar* p0, const uchar* p1, const uchar* p2, uchar* dst, int width, int height)
{
    if (!p0 || !p1 || !p2 || !dst || width <= 0 || height <= 0)
        return;
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i, dst += 4) {
        dst[0] = p0[i];
        dst[1] = p1[i];
        dst[2] = p2[i];
        dst[3] = 0;
    }
}

bool GenRGB2Gray()
{
    QByteArray text;
    QTextStream out(&text, QIODevice::WriteOnly);
    out << "int gaRGB2Gray[] = {\n";
    for (int k = 0; k < 3; ++k) {
        // Eight entries per line; 256 divides evenly, so every line is full and the three tables
        // come out as one flat array.
        for (int i = 0; i < 256; i += 8) {
            out << "    ";
            for (int m = i; m < i + 8; ++m)
                out << gaRGB2Gray[k][m] << ", ";
            out << "\n";
        }
    }
    out << "};\n";
    out.flush();
    QString why;
    // On failure the reason SafeSave gives is logged and the caller only sees false.
    if (!SafeSave::write(QStringLiteral("a.c"), text, &why)) {
        qWarning().noquote() << "cannot write a.c:" << why;
        return false;
    }
    return true;
}

bool TimeFilter(QList<cv::Mat> frames, cv::Mat& out)
{
    if (frames.size() < 5)
        return false;
    for (int i = 0; i < 5; ++i) {
        if (frames[i].empty() || frames[i].size() != frames[0].size() || frames[i].type() != frames[0].type())
            return false;
    }
    out = cv::Mat::zeros(frames[2].size(), frames[2].type());
    // The weights sum to 1, so a still scene comes through unchanged apart from rounding; frames
    // after the fifth are ignored.
    out = frames[0] * 0.065 + frames[1] * 0.135 + frames[2] * 0.6 + frames[3] * 0.135 + frames[4] * 0.065;
    return true;
}

int FindMagicNo(const char* buf, int len)
{
    if (!buf) {
        qDebug("FindMagicNo input buf is NULL\n");
        return -1;
    }
    // A negative length finds nothing; a zero length gives std::search an empty range, which also
    // yields -1.
    if (len < 0)
        return -1;
    static const char magic[4] = {char(0x73), char(0x77), char(0x82), char(0x70)};
    const char* end = buf + len;
    // std::search returns end when the pattern is absent; a match starting at buf[5] gives 5.
    const char* hit = std::search(buf, end, magic, magic + 4);
    return hit == end ? -1 : int(hit - buf);
}
