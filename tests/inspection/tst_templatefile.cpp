// A colour template reads into exactly the bytes OpenCV's general reader
// made of it (three bytes a pixel, the fourth of 32-bit files dropped),
// whatever the writer: the panel's own 24-bit files, the 32-bit files of
// earlier versions, either row order, odd widths with padded rows, bit
// fields; and a file the direct reader does not take reads as before.
#include "templatefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// What the panel read from a template file before: OpenCV's reader, the
// fourth byte dropped; a picture it did not read in colour, as QImage reads it.
QImage reference(const QString& file)
{
    const cv::Mat m = cv::imread(QFile::encodeName(file).toStdString(), cv::IMREAD_UNCHANGED);
    if (m.empty() || m.depth() != CV_8U || (m.channels() != 3 && m.channels() != 4))
        return QImage(file);
    cv::Mat bgr;
    if (m.channels() == 4)
        cv::cvtColor(m, bgr, cv::COLOR_BGRA2BGR);
    else
        bgr = m;
    QImage out(bgr.cols, bgr.rows, QImage::Format_BGR888);
    for (int y = 0; y < bgr.rows; ++y)
        std::memcpy(out.scanLine(y), bgr.ptr(y), size_t(bgr.cols) * 3);
    return out;
}

void put32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

void put16(QByteArray& b, quint16 v)
{
    b += char(v & 0xFF);
    b += char(v >> 8);
}

enum Layout { Plain, BitFields, BitFieldsV4 };

// A BMP as another writer lays it out: `bits` 24 or 32, rows bottom-up
// unless `topDown`, padded to four bytes, pixels of a fixed pattern.
QByteArray bmp(int w, int h, int bits, bool topDown, Layout layout)
{
    const int infoSize = layout == BitFieldsV4 ? 108 : 40;
    const int masks = layout == BitFields ? 12 : 0;
    const int fileRow = (w * bits + 31) / 32 * 4;
    const int offset = 14 + infoSize + masks;
    QByteArray b("BM");
    put32(b, quint32(offset + fileRow * h));
    put32(b, 0);
    put32(b, quint32(offset));
    put32(b, quint32(infoSize));
    put32(b, quint32(w));
    put32(b, quint32(topDown ? -h : h));
    put16(b, 1);
    put16(b, quint16(bits));
    put32(b, layout == Plain ? 0 : 3);
    put32(b, quint32(fileRow * h));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    if (layout != Plain) {
        put32(b, 0x00FF0000);
        put32(b, 0x0000FF00);
        put32(b, 0x000000FF);
    }
    if (layout == BitFieldsV4) {
        put32(b, 0xFF000000); // alpha mask
        b += QByteArray(108 - 56, '\0');
    }
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        QByteArray row;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bits / 8; ++c)
                row += char((x * 37 + y * 101 + c * 53 + (c == 3 ? 7 : 0)) & 0xFF);
        row += QByteArray(fileRow - row.size(), char(0xAB)); // padding, never pixels
        b += row;
    }
    return b;
}

cv::Mat pattern(int w, int h, int channels)
{
    cv::Mat m(h, w, CV_8UC(channels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * channels; ++x)
            m.ptr(y)[x] = uchar((x * 29 + y * 71) & 0xFF);
    return m;
}

} // namespace

class TestTemplateFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QByteArray& bytes)
    {
        const QString file = dir.filePath("template1.bmp");
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return QString();
        return file;
    }

private slots:
    void readsAsBefore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("colour"); // read into three bytes a pixel
        QTest::addColumn<bool>("direct"); // read straight into a slot's bytes
        QTest::newRow("24-bit, odd width, bottom-up") << bmp(13, 5, 24, false, Plain) << true << true;
        QTest::newRow("24-bit, odd width, top-down") << bmp(7, 4, 24, true, Plain) << true << true;
        QTest::newRow("24-bit, width of whole words") << bmp(8, 3, 24, false, Plain) << true << true;
        QTest::newRow("32-bit, bottom-up") << bmp(9, 6, 32, false, Plain) << true << true;
        QTest::newRow("32-bit, top-down") << bmp(5, 3, 32, true, Plain) << true << true;
        QTest::newRow("32-bit, bit fields") << bmp(6, 4, 32, false, BitFields) << true << true;
        QTest::newRow("32-bit, bit fields in a longer header") << bmp(11, 2, 32, false, BitFieldsV4) << true << true;

        // What the panel and earlier versions wrote themselves.
        QBuffer qt24;
        qt24.open(QIODevice::WriteOnly);
        QImage frame(15, 7, QImage::Format_BGR888);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width() * 3; ++x)
                frame.scanLine(y)[x] = uchar(x * 13 + y * 31);
        QVERIFY(frame.save(&qt24, "BMP"));
        QTest::newRow("Qt's 24-bit file of a frame") << qt24.data() << true << true;
        std::vector<uchar> encoded;
        QVERIFY(cv::imencode(".bmp", pattern(17, 9, 4), encoded));
        QTest::newRow("OpenCV's 32-bit file") << QByteArray(reinterpret_cast<const char*>(encoded.data()), int(encoded.size())) << true << true;
        QVERIFY(cv::imencode(".bmp", pattern(17, 9, 3), encoded));
        QTest::newRow("OpenCV's 24-bit file") << QByteArray(reinterpret_cast<const char*>(encoded.data()), int(encoded.size())) << true << true;

        // Files the direct reader leaves to the general one.
        QBuffer grey;
        grey.open(QIODevice::WriteOnly);
        QVERIFY(frame.convertToFormat(QImage::Format_Grayscale8).save(&grey, "BMP"));
        QTest::newRow("8-bit grey levels") << grey.data() << false << false;
        QBuffer palette;
        palette.open(QIODevice::WriteOnly);
        QVERIFY(frame.convertToFormat(QImage::Format_Indexed8).save(&palette, "BMP"));
        QTest::newRow("8-bit colour palette") << palette.data() << true << false;
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        QVERIFY(frame.save(&png, "PNG"));
        QTest::newRow("a PNG named .bmp") << png.data() << true << false;
    }
    void readsAsBefore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, colour);
        QFETCH(bool, direct);
        const QString file = write(bytes);
        QVERIFY(!file.isEmpty());
        const QImage before = reference(file);
        QVERIFY(!before.isNull());
        const QImage read = TemplateFile::readColour(file);
        QCOMPARE(read.size(), before.size());
        QCOMPARE(read.format(), before.format());
        QCOMPARE(read.format() == QImage::Format_BGR888, colour);
        if (!colour) {
            QVERIFY(read == before);
            return;
        }
        for (int y = 0; y < read.height(); ++y)
            QVERIFY2(std::memcmp(read.constScanLine(y), before.constScanLine(y), size_t(read.width()) * 3) == 0,
                     qPrintable(QString("row %1 differs").arg(y)));

        // Straight into a slot: the same pixels, rows without padding; a
        // file of another size or kind leaves the slot as it was.
        UninitialisedBytes slot(3, 7);
        QVERIFY(!TemplateFile::readColourInto(file, read.width() + 1, read.height(), slot));
        QVERIFY(!TemplateFile::readColourInto(file, read.width(), read.height() - 1, slot));
        QCOMPARE(slot, UninitialisedBytes(3, 7));
        QCOMPARE(TemplateFile::readColourInto(file, read.width(), read.height(), slot), direct);
        if (!direct) {
            QCOMPARE(slot, UninitialisedBytes(3, 7));
            return;
        }
        const size_t row = size_t(read.width()) * 3;
        QCOMPARE(slot.size(), row * size_t(read.height()));
        for (int y = 0; y < read.height(); ++y)
            QVERIFY2(std::memcmp(slot.data() + size_t(y) * row, before.constScanLine(y), row) == 0,
                     qPrintable(QString("slot row %1 differs").arg(y)));
    }

    // A file cut short or claiming more than it holds never reads past its
    // end nor yields a picture: not a partial one of the claimed size either,
    // which would pass for a template.
    void damagedFileRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = bmp(33, 20, 24, false, Plain);
        QTest::newRow("cut in the pixels") << whole.left(whole.size() - 40);
        QTest::newRow("cut in the header") << whole.left(30);
        QByteArray huge = whole;
        huge[18] = char(0xFF);
        huge[19] = char(0xFF);
        huge[20] = char(0xFF);
        huge[21] = char(0x7F); // width 2^31 - 1
        QTest::newRow("width beyond any frame") << huge;
        QByteArray offset = whole;
        offset[10] = char(0xF0);
        offset[11] = char(0xFF);
        QTest::newRow("pixels beyond the end") << offset;
    }
    void damagedFileRefused()
    {
        QFETCH(QByteArray, bytes);
        const QString file = write(bytes);
        QVERIFY(!file.isEmpty());
        const QImage read = TemplateFile::readColour(file);
        QVERIFY(read.isNull());
        UninitialisedBytes slot;
        QVERIFY(!TemplateFile::readColourInto(file, 33, 20, slot));
        QVERIFY(slot.empty());
    }

    void missingFileIsNull() { QVERIFY(TemplateFile::readColour(dir.filePath("none.bmp")).isNull()); }
};

QTEST_GUILESS_MAIN(TestTemplateFile)
#include "tst_templatefile.moc"
