/*
 * Runs the pixel and frame conversions on small synthetic inputs and compares each output byte
 * with values worked out in the test or taken from OpenCV. Most outputs go into a Guarded buffer,
 * whose canary bytes past the written part, or over the whole buffer, show any write beyond the
 * end or any write at all where a call must refuse. The yv12 and makeFrame helpers build the raw
 * YV12 and FFmpeg frames fed in. The video-frame tests set the global gisColor before a conversion
 * and reset it afterwards, so later tests see it as 0.
 */
#include "cammerwidgetbase.h"
#include "camerathread.h"
#include "conversions.h"
#include "main.h"

#include <QFile>
#include <QtTest>
#include <opencv2/imgproc.hpp>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Fill value for every byte of a Guarded buffer; a write of this exact value past the end would go
// unseen.
constexpr uchar kCanary = 0xAB;
// Relative error allowed on the white-balance gains given to RGB24ToHueBalanced; the tolerance
// within which a pixel may still count as grey grows with it.
constexpr float kGainError = 0.015f;

// A buffer with canary bytes after the part a conversion may write.
struct Guarded {
    // Allocates 64 canary bytes beyond the n a conversion may write; size keeps n so canaryIntact
    // knows where the guard starts.
    explicit Guarded(size_t n) : bytes(n + 64, kCanary), size(n) {}
    uchar* data() { return bytes.data(); }
    bool canaryIntact() const
    {
        // Checks only the guard after the first size bytes, so a correct write into the front part
        // does not fail it.
        return std::all_of(bytes.begin() + long(size), bytes.end(), [](uchar b) { return b == kCanary; });
    }
    bool untouched() const
    {
        // For calls that must refuse: true only if not even the first byte was written.
        return std::all_of(bytes.begin(), bytes.end(), [](uchar b) { return b == kCanary; });
    }
    std::vector<uchar> bytes;
    size_t size;
};

// A YV12 frame: Y plane, then V, then U.
std::vector<uchar> yv12(int w, int h, uchar y, uchar u, uchar v)
{
    // Y is w*h bytes and each chroma plane is w*h/4, so the total is w*h*3/2; e.g. 4 x 2 gives 8 +
    // 2 + 2 = 12 bytes.
    std::vector<uchar> f(size_t(w) * h * 3 / 2);
    std::fill(f.begin(), f.begin() + w * h, y);
    // V comes right after Y and U last, the YV12 order; swapping these two fills would swap the
    // colours the tests expect.
    std::fill(f.begin() + w * h, f.begin() + w * h + w * h / 4, v);
    std::fill(f.begin() + w * h + w * h / 4, f.end(), u);
    return f;
}

// av_frame_free takes the pointer's address and clears it; here that is a local copy, so
// unique_ptr keeps its own.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Returns a frame with its own buffers for the given size and format, or null if
// av_frame_get_buffer fails.
FramePtr makeFrame(int w, int h, AVPixelFormat format)
{
    FramePtr f(av_frame_alloc());
    f->width = w;
    f->height = h;
    f->format = format;
    // Alignment 0 lets FFmpeg choose it, so linesize may exceed the width and rows must be
    // addressed through linesize.
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    return f;
}

} // namespace

// Pixel and frame conversions on small synthetic images.
class TstConversions : public QObject {
    Q_OBJECT

private slots:
    // Spot-checks the first and last entries of the three weight tables. The expected grays in
    // grayAndHue_data agree with adding the three entries and dividing by 1024, rounding down:
    // white gives (78074 + 153277 + 29767) / 1024 = 254.99, hence 254.
    void grayTable()
    {
        QCOMPARE(gaRGB2Gray[0][1], 306);
        QCOMPARE(gaRGB2Gray[1][1], 601);
        QCOMPARE(gaRGB2Gray[2][1], 116);
        QCOMPARE(gaRGB2Gray[0][255], 78074);
        QCOMPARE(gaRGB2Gray[1][255], 153277);
        QCOMPARE(gaRGB2Gray[2][255], 29767);
        QCOMPARE(gaRGB2Gray[2][0], 0);
    }

    // Hues are on a circle of 256 steps, 42.5 per sixth, and the expected values are rounded down.
    // For bytes 0 and 2 at 255, byte 0 is taken as the largest, giving (0 - 255) / 255 + 6 = 5,
    // times 42.5, which is 212. For 255, 0, 1 it is 6 - 1/255, which gives 254.
    void grayAndHue_data()
    {
        QTest::addColumn<int>("b0");
        QTest::addColumn<int>("b1");
        QTest::addColumn<int>("b2");
        QTest::addColumn<int>("gray");
        QTest::addColumn<int>("hue");
        QTest::newRow("white") << 255 << 255 << 255 << 254 << 0;
        QTest::newRow("byte 0") << 255 << 0 << 0 << 76 << 0;
        QTest::newRow("byte 1") << 0 << 255 << 0 << 149 << 85;
        QTest::newRow("byte 2") << 0 << 0 << 255 << 29 << 170;
        QTest::newRow("bytes 0 and 2") << 255 << 0 << 255 << 105 << 212;
        QTest::newRow("wraps to 254") << 255 << 0 << 1 << 76 << 254;
        // For 255, 255, 0, the byte-0 sector is chosen and (255 - 0) / 255 = 1 gives 42, not the
        // 85 of the byte-1 sector.
        QTest::newRow("tie of 0 and 1 counts for 0") << 255 << 255 << 0 << 225 << 42;
        QTest::newRow("grey") << 77 << 77 << 77 << 76 << 0;
        QTest::newRow("black") << 0 << 0 << 0 << 0 << 0;
    }
    void grayAndHue()
    {
        QFETCH(int, b0);
        QFETCH(int, b1);
        QFETCH(int, b2);
        QFETCH(int, gray);
        QFETCH(int, hue);
        // Three pixels, so a stride mistake shows. Sized first: filled by
        // growing, -O3 took the growth for a write past the end.
        const uchar pixel[4] = {uchar(b0), uchar(b1), uchar(b2), uchar(200)};
        // The fourth byte of each pixel is 200, not 0, so gray and hue are checked with something
        // in that byte.
        std::vector<uchar> px(3 * sizeof pixel);
        for (int i = 0; i < 3; ++i)
            std::copy(pixel, pixel + 4, px.begin() + 4 * i);
        // The same three pixels are read as ints by all three conversions, and the one-byte
        // RGB2HueByte must agree with them.
        const int* pixels = reinterpret_cast<const int*>(px.data());
        Guarded g(3), h(3), g2(3);
        RGBA2Gray(g.data(), pixels, 3, 1);
        RGB2Gray(g2.data(), pixels, 3, 1);
        RGBA2Hue(h.data(), pixels, 3, 1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(int(g.bytes[i]), gray);
            QCOMPARE(int(g2.bytes[i]), gray);
            QCOMPARE(int(h.bytes[i]), hue);
        }
        QVERIFY(g.canaryIntact() && h.canaryIntact());
        QCOMPARE(int(RGB2HueByte(uchar(b0), uchar(b1), uchar(b2))), hue);
    }

    // Hue with a white balance undone: the gains multiply bytes 0, 1, 2
    // before the hue is taken; a pixel that may be grey is grey, the gains
    // known to within kGainError of themselves.
    void balancedHue_data()
    {
        // Each row gives the live pixel, the gains and the pixel expected once they are applied;
        // e.g. 50, 80, 120 times 2, 1, 0.5 is 100, 80, 60.
        QTest::addColumn<QVector<int>>("live");
        QTest::addColumn<QVector<double>>("gains");
        QTest::addColumn<QVector<int>>("before");   // the pixel with the balance the gains bring back
        QTest::newRow("gains 1") << QVector<int>{90, 140, 33} << QVector<double>{1, 1, 1} << QVector<int>{90, 140, 33};
        QTest::newRow("byte 0 halved back") << QVector<int>{50, 80, 120} << QVector<double>{2, 1, 0.5}
                                            << QVector<int>{100, 80, 60};
        QTest::newRow("grey again") << QVector<int>{40, 80, 160} << QVector<double>{2, 1, 0.5}
                                    << QVector<int>{80, 80, 80};
        // The templates' balance would have clipped it.
        QTest::newRow("over 255 clips") << QVector<int>{250, 100, 20} << QVector<double>{1.2, 1, 1}
                                        << QVector<int>{255, 100, 20};
        QTest::newRow("clipped stays clipped") << QVector<int>{255, 250, 216} << QVector<double>{1 / 1.1, 1, 1 / 0.9}
                                               << QVector<int>{255, 250, 240};
        // A pixel that may be grey is: within its rounding and the gain's
        // error, or clipped. Bytes nothing was undone on are as they came.
        QTest::newRow("a level off grey, nothing undone") << QVector<int>{100, 101, 100} << QVector<double>{1, 1, 1}
                                                          << QVector<int>{100, 101, 100};
        // 101 / 1.02 = 99.0, within rounding and the gain error of 100, so the pixel counts as
        // grey and its hue is 0.
        QTest::newRow("a level off grey, a gain undone") << QVector<int>{101, 100, 100}
                                                         << QVector<double>{1 / 1.02, 1, 1}
                                                         << QVector<int>{100, 100, 100};
        QTest::newRow("bright grey, the gain off within its error") << QVector<int>{204, 200, 200}
                                                                    << QVector<double>{1 / 1.005, 1, 1}
                                                                    << QVector<int>{200, 200, 200};
        // 210 / 1.005 = 209; the nine-level tint is beyond what the gain error covers, so it keeps
        // its hue.
        QTest::newRow("bright, a tint beyond the gain's error") << QVector<int>{200, 200, 210}
                                                                << QVector<double>{1, 1, 1 / 1.005}
                                                                << QVector<int>{200, 200, 209};
        QTest::newRow("rounding after a gain") << QVector<int>{104, 100, 100} << QVector<double>{1 / 1.037, 1, 1}
                                               << QVector<int>{100, 100, 100};
        QTest::newRow("clipped white, one byte turned down") << QVector<int>{245, 255, 255}
                                                             << QVector<double>{1 / 0.96, 1, 1}
                                                             << QVector<int>{255, 255, 255};
        QTest::newRow("clipped white, one byte turned up") << QVector<int>{255, 255, 255}
                                                           << QVector<double>{1 / 1.04, 1, 1}
                                                           << QVector<int>{255, 255, 255};
        // Gains of 1 undo nothing, so the clipped 255 stays part of a red and is not counted as
        // grey.
        QTest::newRow("one byte clipped of a red") << QVector<int>{255, 80, 60} << QVector<double>{1, 1, 1}
                                                   << QVector<int>{255, 80, 60};
        // With gains of 1 a single level already counts: 100, 101, 100 in the row above has hue
        // (100 - 100) / 1 + 2 = 2, so 85, and two levels off grey keep their hue too.
        QTest::newRow("two levels off grey") << QVector<int>{100, 102, 100} << QVector<double>{1, 1, 1}
                                             << QVector<int>{100, 102, 100};
        QTest::newRow("black but a byte") << QVector<int>{0, 0, 3} << QVector<double>{1, 1, 1}
                                          << QVector<int>{0, 0, 3};
    }
    // The same pixel is repeated three times so that each output byte must match and a wrong
    // stride shows.
    void balancedHue()
    {
        QFETCH(QVector<int>, live);
        QFETCH(QVector<double>, gains);
        QFETCH(QVector<int>, before);
        const uchar pixel[3] = {uchar(live[0]), uchar(live[1]), uchar(live[2])};
        std::vector<uchar> px;
        for (int i = 0; i < 3; ++i)
            px.insert(px.end(), pixel, pixel + 3);
        Guarded h(3);
        RGB24ToHueBalanced(h.data(), px.data(), 3, 1, cv::Vec3f(float(gains[0]), float(gains[1]), float(gains[2])),
                           kGainError);
        // The hue of the pixel as it was, worked out by hand on the hue circle.
        const double a = before[0], b = before[1], c = before[2];
        const double M = std::max({a, b, c}), m = std::min({a, b, c});
        double expected = 0;
        if (M > m) {
            const double d = M - m;
            // The usual hue sector formula, with byte 0 taking ties and the last sector shifted up
            // by 6 so the result stays in 0 to 6 before scaling by 42.5.
            expected = a == M ? (b - c) / d + (b < c ? 6 : 0) : b == M ? (c - a) / d + 2 : (a - b) / d + 4;
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(int(h.bytes[i]), int(expected * 42.5));
        QVERIFY(h.canaryIntact());
    }

    // Gray2RGBA copies each grey level into three bytes and writes 0 in the fourth; RGB2RGBA
    // reverses the byte order of each triple. A zero width or a null source must write nothing,
    // which untouched checks over the whole buffer.
    void widening()
    {
        const uchar grey[2] = {127, 3};
        Guarded out(8);
        Gray2RGBA(grey, reinterpret_cast<int*>(out.data()), 2, 1);
        QCOMPARE(std::vector<uchar>(out.bytes.begin(), out.bytes.begin() + 8),
                 (std::vector<uchar>{127, 127, 127, 0, 3, 3, 3, 0}));
        QVERIFY(out.canaryIntact());

        const uchar rgb[6] = {1, 2, 3, 4, 5, 6};
        Guarded wide(8);
        RGB2RGBA(wide.data(), rgb, 2, 1);
        QCOMPARE(std::vector<uchar>(wide.bytes.begin(), wide.bytes.begin() + 8),
                 (std::vector<uchar>{3, 2, 1, 0, 6, 5, 4, 0}));
        QVERIFY(wide.canaryIntact());

        Guarded none(8);
        RGB2RGBA(none.data(), rgb, 0, 1);
        Gray2RGB(nullptr, reinterpret_cast<int*>(none.data()), 2, 1);
        QVERIFY(none.untouched());
    }

    // Pictures of many rows and of very wide rows are widened whole: every
    // pixel, the last rows too, and nothing before the start or past the end;
    // also pictures shorter than one vector step or ending in part of one,
    // and buffers that do not start on an aligned address.
    void wideningLargePictures_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("offset");
        QTest::newRow("1920x1080") << 1920 << 1080 << 0;
        QTest::newRow("rows not a multiple of a band") << 1000 << 70 << 0;
        QTest::newRow("one row wider than a band") << 40000 << 3 << 0;
        QTest::newRow("odd width") << 333 << 517 << 0;
        QTest::newRow("one pixel") << 1 << 1 << 0;
        QTest::newRow("fifteen pixels") << 15 << 1 << 0;
        QTest::newRow("sixteen pixels") << 16 << 1 << 0;
        QTest::newRow("seventeen pixels") << 17 << 1 << 0;
        QTest::newRow("three rows of eleven") << 11 << 3 << 0;
        QTest::newRow("unaligned, odd width") << 333 << 17 << 1;
        QTest::newRow("unaligned by 3, 1920x4") << 1920 << 4 << 3;
    }
    void wideningLargePictures()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, offset);
        const size_t n = size_t(width) * size_t(height);
        const size_t at = size_t(offset);
        // The pattern mixes i*13 with i/7, and i*7 with i/251, so neighbouring pixels and channels
        // differ and the values do not repeat along a row, letting a pixel copied to the wrong
        // place show.
        std::vector<uchar> rgb(3 * n + at), grey(n + at);
        for (size_t i = 0; i < n; ++i) {
            grey[at + i] = uchar(i * 13 + i / 7);
            for (int k = 0; k < 3; ++k)
                rgb[at + 3 * i + size_t(k)] = uchar(i * 7 + size_t(k) * 31 + i / 251);
        }
        // Both outputs are shifted by the same offset as the sources; the bytes before the shift
        // stay canaries, which the loop at the end checks.
        Guarded wide(4 * n + at), widened(4 * n + at);
        RGB2RGBA(wide.data() + at, rgb.data() + at, width, height);
        Gray2RGBA(grey.data() + at, reinterpret_cast<int*>(widened.data() + at), width, height);
        size_t bad = 0, badGrey = 0;
        for (size_t i = 0; i < n; ++i) {
            const uchar* p = wide.data() + at + 4 * i;
            const uchar* s = rgb.data() + at + 3 * i;
            // Counted rather than compared one by one, so a failing 1920x1080 picture gives one
            // message, not millions.
            bad += p[0] != s[2] || p[1] != s[1] || p[2] != s[0] || p[3] != 0;
            const uchar* g = widened.data() + at + 4 * i;
            const uchar v = grey[at + i];
            badGrey += g[0] != v || g[1] != v || g[2] != v || g[3] != 0;
        }
        QCOMPARE(bad, size_t(0));
        QCOMPARE(badGrey, size_t(0));
        QVERIFY(wide.canaryIntact() && widened.canaryIntact());
        for (size_t i = 0; i < at; ++i)
            QVERIFY(wide.bytes[i] == kCanary && widened.bytes[i] == kCanary);
    }

    // Expected outputs for a uniform 4 x 2 frame; every pixel gets the same blue, green, red and
    // grey.
    void yv12Colours_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("blue");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("gray");
        QTest::newRow("white") << 255 << 128 << 128 << 255 << 255 << 255 << 255;
        // 127, not 128, for mid grey: the sum the grey level comes from lands just under 128 and
        // is rounded down.
        QTest::newRow("mid grey sums just below 128") << 128 << 128 << 128 << 128 << 128 << 128 << 127;
        // Blue 220 with green clamped at 0: a U of 255 pushes blue up and green below 0.
        QTest::newRow("strong blue clamps green") << 0 << 255 << 128 << 220 << 0 << 0 << 25;
        // BT.601 green: 128 + 0.337633 * 64 - 0.698001 * 64.
        QTest::newRow("green pairs Cb with 0.337633") << 128 << 64 << 192 << 17 << 104 << 215 << 127;
        QTest::newRow("red clamps at 255") << 200 << 128 << 255 << 200 << 111 << 255 << 164;
    }
    void yv12Colours()
    {
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        QFETCH(int, blue);
        QFETCH(int, green);
        QFETCH(int, red);
        QFETCH(int, gray);
        const int w = 4, h = 2;
        const std::vector<uchar> src = yv12(w, h, uchar(y), uchar(u), uchar(v));
        Guarded rgb32(w * h * 4), rgb24(w * h * 3), grey(w * h);
        // The colours are uniform, so the row order set by the last argument cannot change the
        // expected bytes; the two flags are varied only so each combination runs.
        QVERIFY(YV12_to_RGB32(src.data(), rgb32.data(), w, h, false, false));
        QVERIFY(YV12_to_RGB24(src.data(), rgb24.data(), w, h, true, false));
        QVERIFY(YV12_to_Gray(src.data(), grey.data(), w, h, false, true));
        // Both colour outputs store blue, green and red in that order, and the 32-bit one writes 0
        // in the fourth byte.
        for (int i = 0; i < w * h; ++i) {
            QCOMPARE(int(rgb32.bytes[4 * i]), blue);
            QCOMPARE(int(rgb32.bytes[4 * i + 1]), green);
            QCOMPARE(int(rgb32.bytes[4 * i + 2]), red);
            QCOMPARE(int(rgb32.bytes[4 * i + 3]), 0);
            QCOMPARE(int(rgb24.bytes[3 * i]), blue);
            QCOMPARE(int(rgb24.bytes[3 * i + 1]), green);
            QCOMPARE(int(rgb24.bytes[3 * i + 2]), red);
            QCOMPARE(int(grey.bytes[i]), gray);
        }
        QVERIFY(rgb32.canaryIntact() && rgb24.canaryIntact() && grey.canaryIntact());
    }

    // Each 2 x 2 block of pixels shares one chroma sample; flip turns rows over.
    void yv12ChromaBlocksAndFlip()
    {
        // Y values 10*y + x tell each pixel apart, and U stays 128, so blue equals Y and only red
        // carries the block's V.
        const int w = 4, h = 4;
        std::vector<uchar> src = yv12(w, h, 128, 128, 128);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                src[size_t(y * w + x)] = uchar(10 * y + x);  // Y tells the pixel
        const uchar vBlocks[4] = {128, 148, 168, 188};
        // The V plane begins right after Y; for a 4-pixel-wide frame it holds two samples per row,
        // so the block of pixel (x, y) is (y/2)*2 + x/2.
        std::copy(vBlocks, vBlocks + 4, src.begin() + w * h);
        for (bool flip : {false, true}) {
            Guarded out(w * h * 4);
            QVERIFY(YV12_to_RGB32(src.data(), out.data(), w, h, false, flip));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // With flip set, source row y is written to output row h - 1 - y.
                    const int row = flip ? h - 1 - y : y;
                    const uchar* px = out.data() + 4 * (row * w + x);
                    const double cr = vBlocks[(y / 2) * 2 + x / 2] - 128.0;
                    // Red is Y plus 1.370705 times V - 128, rounded down and capped at 255; e.g. Y
                    // 33 under V 188 gives 33 + 82.2, so 115.
                    QCOMPARE(int(px[2]), qMin(255, int((10 * y + x) + 1.370705 * cr)));
                    QCOMPARE(int(px[0]), 10 * y + x);
                }
            }
            QVERIFY(out.canaryIntact());
        }
    }

    // Each size is refused: widths and heights must be positive and even. The source is 8 x 8 so
    // it is large enough for every size tried.
    void yv12Refused_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("nullSource");
        QTest::newRow("width 1") << 1 << 2 << false;
        QTest::newRow("odd width") << 3 << 2 << false;
        QTest::newRow("odd height") << 4 << 3 << false;
        QTest::newRow("zero height") << 4 << 0 << false;
        QTest::newRow("negative width") << -4 << 2 << false;
        QTest::newRow("no source") << 4 << 2 << true;
    }
    void yv12Refused()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, nullSource);
        const std::vector<uchar> src = yv12(8, 8, 100, 128, 128);
        const uchar* in = nullSource ? nullptr : src.data();
        Guarded a(256), b(256), c(256);
        // The warning is expected only when the size is positive and a source is given; zero or
        // negative sizes and a null source are refused without a warning.
        if (width > 0 && height > 0 && !nullSource)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("YV12 frame of .* refused"));
        QVERIFY(!YV12_to_RGB32(in, a.data(), width, height, false, false));
        if (width > 0 && height > 0 && !nullSource)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("YV12 frame of .* refused"));
        QVERIFY(!YV12_to_RGB24(in, b.data(), width, height, false, true));
        if (width > 0 && height > 0 && !nullSource)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("YV12 frame of .* refused"));
        QVERIFY(!YV12_to_Gray(in, c.data(), width, height, false, false));
        QVERIFY(a.untouched() && b.untouched() && c.untouched());
        // A null destination is refused even for a valid size.
        QVERIFY(!YV12_to_Gray(src.data(), nullptr, 4, 2, false, false));
    }

    void nv21_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("rgba") << 4;
        QTest::newRow("rgb") << 3;
        QTest::newRow("gray") << 1;
    }
    void nv21()
    {
        QFETCH(int, channels);
        // 720 rows of 640 bytes are an NV21 frame 480 rows high: 480 rows of Y and 240 of
        // interleaved chroma.
        cv::Mat frame(720, 640, CV_8UC1);
        cv::randu(frame, 0, 256);
        Guarded out(size_t(480) * 640 * channels);
        bool ok = false;
        cv::Mat reference;
        if (channels == 4) {
            // The reference from cv::cvtColor is compared byte for byte, so these conversions must
            // match OpenCV exactly, not just closely.
            ok = yuv420sp2rgba(frame, out.data());
            cv::cvtColor(frame, reference, cv::COLOR_YUV2RGBA_NV21);
        } else if (channels == 3) {
            ok = yuv420sp2rgb(frame, out.data());
            cv::cvtColor(frame, reference, cv::COLOR_YUV2RGB_NV21);
        } else {
            ok = yuv420sp2gray(frame, out.data());
            cv::cvtColor(frame, reference, cv::COLOR_YUV2GRAY_420);
        }
        QVERIFY(ok);
        QCOMPARE(reference.rows, 480);
        QCOMPARE(reference.total() * reference.elemSize(), out.size);
        if (channels == 4)
            QCOMPARE(out.size, size_t(1228800));
        QVERIFY(std::equal(reference.datastart, reference.dataend, out.bytes.begin()));
        QVERIFY(out.canaryIntact());
    }

    void nv21Refused()
    {
        Guarded out(4096);
        // Refused inputs: 721 rows cannot be split into thirds, a width of 15 is odd, a 3-channel
        // matrix is not a raw NV21 plane, and an empty matrix has nothing to convert. Each must
        // warn and leave the buffer untouched.
        const cv::Mat notThirds(721, 16, CV_8UC1, cv::Scalar(0));
        const cv::Mat oddWidth(24, 15, CV_8UC1, cv::Scalar(0));
        const cv::Mat colour(24, 16, CV_8UC3, cv::Scalar(0));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NV21 frame of .* refused"));
        QVERIFY(!yuv420sp2rgba(notThirds, out.data()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NV21 frame of .* refused"));
        QVERIFY(!yuv420sp2rgb(oddWidth, out.data()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NV21 frame of .* refused"));
        QVERIFY(!yuv420sp2gray(colour, out.data()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NV21 frame of .* refused"));
        QVERIFY(!yuv420sp2gray(cv::Mat(), out.data()));
        QVERIFY(out.untouched());
    }

    void videoFrameIsCentred_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("colour");
        QTest::newRow("grey to grey") << int(AV_PIX_FMT_GRAY8) << false;
        QTest::newRow("rgb to rgb") << int(AV_PIX_FMT_RGB24) << true;
    }
    void videoFrameIsCentred()
    {
        QFETCH(int, format);
        QFETCH(bool, colour);
        const int channels = colour ? 3 : 1;
        FramePtr frame = makeFrame(6, 3, AVPixelFormat(format));
        QVERIFY(frame);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6 * channels; ++x)
                frame->data[0][y * frame->linesize[0] + x] = uchar(1 + y * 40 + x);
        CammerWidgetBase view(0);
        QVERIFY(view.AllocateImageBuffers(11, 8, colour, 1, 1));
        // Set only around the call and reset at once so other tests keep 0.
        gisColor = colour ? 1 : 0;
        const cv::Mat out = avframe_to_cvmat(frame.get(), &view);
        gisColor = 0;
        QCOMPARE(out.rows, 8);
        QCOMPARE(out.cols, 11);
        QCOMPARE(out.channels(), channels);
        // Top-left corner at ((11 - 6) / 2, (8 - 3) / 2) = (2, 2), black around.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 11 * channels; ++x) {
                // Offsets are in bytes, so the horizontal shift of 2 pixels is 2*channels bytes.
                const int fx = x - 2 * channels, fy = y - 2;
                const bool inside = fy >= 0 && fy < 3 && fx >= 0 && fx < 6 * channels;
                QCOMPARE(int(out.ptr<uchar>(y)[x]), inside ? 1 + fy * 40 + fx : 0);
            }
        }
    }

    void videoFrameFromYuvGivesItsLuma()
    {
        FramePtr frame = makeFrame(16, 8, AV_PIX_FMT_YUV420P);
        QVERIFY(frame);
        for (int y = 0; y < 8; ++y)
            std::fill_n(frame->data[0] + y * frame->linesize[0], 16, uchar(16 + y * 20));
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < 4; ++y)
                std::fill_n(frame->data[p] + y * frame->linesize[p], 8, uchar(128));
        CammerWidgetBase view(0);
        QVERIFY(view.AllocateImageBuffers(16, 8, false, 1, 1));
        const cv::Mat out = avframe_to_cvmat(frame.get(), &view);
        QCOMPARE(out.type(), CV_8UC1);
        // Studio-range luma rises evenly from black.
        QVERIFY(out.at<uchar>(0, 0) <= 2);
        for (int y = 1; y < 8; ++y)
            QVERIFY(out.at<uchar>(y, 5) > out.at<uchar>(y - 1, 5));
    }

    void videoFrameRefused()
    {
        CammerWidgetBase view(0);
        QVERIFY(view.AllocateImageBuffers(8, 8, false, 1, 1));
        // A 10 x 4 frame is wider than the 8 x 8 image buffer and is refused with a warning; a
        // null frame or a null view gives an empty matrix without one.
        FramePtr big = makeFrame(10, 4, AV_PIX_FMT_GRAY8);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not fit the camera image"));
        QVERIFY(avframe_to_cvmat(big.get(), &view).empty());
        QVERIFY(avframe_to_cvmat(nullptr, &view).empty());
        FramePtr small = makeFrame(4, 4, AV_PIX_FMT_GRAY8);
        QVERIFY(avframe_to_cvmat(small.get(), nullptr).empty());
    }

    void planes()
    {
        const uchar rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        Guarded p0(2), p1(2), p2(2), back(8);
        // ExtractRGBA splits each 4-byte pixel into three planes, dropping the fourth byte;
        // GenRGBA puts them back with 0 in that place.
        ExtractRGBA(p0.data(), p1.data(), p2.data(), rgba, 2, 1);
        QCOMPARE(int(p0.bytes[1]), 5);
        QCOMPARE(int(p2.bytes[0]), 3);
        GenRGBA(p0.data(), p1.data(), p2.data(), back.data(), 2, 1);
        QCOMPARE(std::vector<uchar>(back.bytes.begin(), back.bytes.begin() + 8),
                 (std::vector<uchar>{1, 2, 3, 0, 5, 6, 7, 0}));
        const uchar rgb[6] = {9, 8, 7, 6, 5, 4};
        Guarded first(2);
        // Takes the first byte of each triple: 9 and 6.
        Gray24To8(first.data(), rgb, 2, 1);
        QCOMPARE(int(first.bytes[1]), 6);
        QVERIFY(p0.canaryIntact() && p1.canaryIntact() && p2.canaryIntact() && back.canaryIntact()
                && first.canaryIntact());
    }

    void grayTableAsSource()
    {
        // GenRGB2Gray writes a.c into the current directory, so the test runs it from a temporary
        // one and returns to the old directory before comparing.
        QTemporaryDir dir;
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QVERIFY(GenRGB2Gray());
        QFile file(QStringLiteral("a.c"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(file.readAll()).split('\n');
        QDir::setCurrent(old);
        // One opening line, 96 lines of eight entries for the three 256-entry tables, the closing
        // line, and the empty string split makes after the last newline.
        QCOMPARE(lines.size(), 1 + 96 + 1 + 1);  // ends with a newline
        QCOMPARE(lines[0], QStringLiteral("int gaRGB2Gray[] = {"));
        QCOMPARE(lines[1], QStringLiteral("    0, 306, 612, 918, 1224, 1530, 1837, 2143, "));
        QCOMPARE(lines[97], QStringLiteral("};"));
        // The last entry written is gaRGB2Gray[2][255] from grayTable, so the three tables are
        // written in order.
        QVERIFY(lines[96].endsWith(QStringLiteral("29767, ")));
    }

    void timeFilter()
    {
        QList<cv::Mat> frames;
        for (int i = 0; i < 5; ++i)
            frames << cv::Mat(4, 6, CV_8UC1, cv::Scalar(100));
        cv::Mat out;
        // Five equal frames of 100 come out within one level of 100.
        QVERIFY(TimeFilter(frames, out));
        QCOMPARE(out.size(), cv::Size(6, 4));
        QVERIFY(std::abs(int(out.at<uchar>(3, 5)) - 100) <= 1);
        frames[0] = cv::Mat(4, 6, CV_8UC1, cv::Scalar(0));
        frames[4] = cv::Mat(4, 6, CV_8UC1, cv::Scalar(0));
        // With the first and last frames 0 the result is 87: neither the mean of 60 nor the median
        // of 100.
        QVERIFY(TimeFilter(frames, out));
        QVERIFY(std::abs(int(out.at<uchar>(0, 0)) - 87) <= 1);
        frames.removeLast();
        // Four frames are refused, as are five of which one has another size.
        QVERIFY(!TimeFilter(frames, out));
        frames << cv::Mat(4, 7, CV_8UC1, cv::Scalar(0));
        QVERIFY(!TimeFilter(frames, out));
    }

    void magicNumber_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("offset");
        const QByteArray magic = QByteArray::fromHex("73778270");
        // Each row gives the bytes, the length the search may use and the offset expected, or -1.
        QTest::newRow("at the start") << magic + "xyz" << 7 << 0;
        // The first byte also matches the start of the magic number, so the search must begin
        // again one byte later and find it at 1.
        QTest::newRow("after a false start") << QByteArray::fromHex("7373778270") << 5 << 1;
        QTest::newRow("at the very end") << "ab" + magic << 6 << 2;
        // The magic number ends one byte past len, so it must not be found.
        QTest::newRow("only beyond len") << "ab" + magic << 5 << -1;
        QTest::newRow("absent") << QByteArray("hello") << 5 << -1;
        QTest::newRow("negative len") << magic << -1 << -1;
    }
    void magicNumber()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, len);
        QFETCH(int, offset);
        // Exactly len bytes on the heap, so reading one more trips AddressSanitizer.
        std::unique_ptr<char[]> buf(new char[size_t(qMax(len, 0))]);
        std::copy(bytes.begin(), bytes.begin() + qMax(len, 0), buf.get());
        QCOMPARE(FindMagicNo(buf.get(), len), offset);
    }

    void magicNumberWithoutBuffer()
    {
        // The exact debug text is expected; another wording fails the test.
        QTest::ignoreMessage(QtDebugMsg, "FindMagicNo input buf is NULL\n");
        QCOMPARE(FindMagicNo(nullptr, 10), -1);
    }

    void bayerUniformColours()
    {
        // A = 10, G = 20, B = 30 everywhere: every pixel, border or not, is (10, 20, 30, 0).
        for (const cv::Size size : {cv::Size(6, 4), cv::Size(5, 3), cv::Size(2, 2)}) {
            std::vector<uchar> raw(size_t(size.area()));
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    raw[size_t(y * size.width + x)] = ((x + y) % 2 == 0) ? 20 : (y % 2 == 0 ? 10 : 30);
            Guarded out(size_t(size.area()) * 4);
            Bayer2RGBA(raw.data(), out.data(), size.width, size.height);
            for (int i = 0; i < size.area(); ++i)
                QVERIFY2(out.bytes[4 * i] == 10 && out.bytes[4 * i + 1] == 20 && out.bytes[4 * i + 2] == 30
                             && out.bytes[4 * i + 3] == 0,
                         qPrintable(QString::number(i)));
            QVERIFY(out.canaryIntact());
        }
    }

    void bayerInterpolates()
    {
        const int w = 4, h = 4;
        std::vector<uchar> raw(w * h);
        for (int i = 0; i < w * h; ++i)
            raw[size_t(i)] = uchar(i * 7 + 3);
        auto at = [&](int x, int y) { return int(raw[size_t(y * w + x)]); };
        std::vector<uchar> out(w * h * 4);
        Bayer2RGBA(raw.data(), out.data(), w, h);
        auto px = [&](int x, int y, int c) { return int(out[size_t(4 * (y * w + x) + c)]); };
        // (1, 2) is green on an even row: A left and right, B above and below.
        QCOMPARE(px(2, 2, 1), at(2, 2));
        // Averages of two round half up: (a + b + 1) >> 1; averages of four add 2 before >> 2.
        QCOMPARE(px(2, 2, 0), (at(1, 2) + at(3, 2) + 1) >> 1);
        QCOMPARE(px(2, 2, 2), (at(2, 1) + at(2, 3) + 1) >> 1);
        // (1, 1) is green on an odd row; (2, 1) is B with four green neighbours
        // and A on its four diagonals.
        QCOMPARE(px(2, 1, 2), at(2, 1));
        QCOMPARE(px(2, 1, 1), (at(1, 1) + at(3, 1) + at(2, 0) + at(2, 2) + 2) >> 2);
        QCOMPARE(px(2, 1, 0), (at(1, 0) + at(3, 0) + at(1, 2) + at(3, 2) + 2) >> 2);
        // Border: (0, 1) is B with three green neighbours.
        QCOMPARE(px(0, 1, 1), (at(0, 0) + at(1, 1) + at(0, 2) + 1) / 3);
        // Corner (3, 0) is A; its only diagonal B is (2, 1).
        QCOMPARE(px(3, 0, 2), at(2, 1));

        std::vector<uchar> border(w * 4);
        // Given the last row and the row above it, BorderBayer2RGBA must give the same bytes as
        // the last row of the whole-picture conversion.
        BorderBayer2RGBA(raw.data() + (h - 1) * w, raw.data() + (h - 2) * w, border.data(), w, 0, 0);
        QVERIFY(std::equal(border.begin(), border.end(), out.begin() + (h - 1) * w * 4));
    }

    void cameraThreadEndsAtOnce()
    {
        CammerWidgetBase view(0);
        CameraThread thread(&view);
        // The thread keeps the view it was made with.
        QCOMPARE(thread.view(), &view);
        thread.start();
        // wait returns true only if the thread has finished within five seconds.
        QVERIFY(thread.wait(5000));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstConversions)
#include "tst_conversions.moc"
