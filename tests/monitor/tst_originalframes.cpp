// The raw frames kept by "save original images" are written by a thread of
// their own: each file holds the frame as it was handed over, in the order
// handed over, and a frame that cannot be written is told.
#include "originalframes.h"
#include "storagewarning.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QImage greyFrame(int seed)
{
    QImage img(64, 48, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    img.setColorTable(table);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.scanLine(y)[x] = uchar((x * 3 + y * 5 + seed * 41) & 0xff);
    return img;
}

QImage colourFrame(int seed)
{
    QImage img(64, 48, QImage::Format_BGR888);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 4 + seed) & 0xff, (y * 5 + seed * 3) & 0xff, (x + y + seed * 7) & 0xff));
    return img;
}

bool samePixels(const QImage& a, const QImage& b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TstOriginalFrames : public QObject {
    Q_OBJECT

private slots:
    void init() { StorageWarning::reset(); }

    // What is written is what was handed over, each in its file; a name
    // handed over twice holds the later frame.
    void writtenAsHandedOver_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::newRow("grey") << false;
        QTest::newRow("colour") << true;
    }
    void writtenAsHandedOver()
    {
        QFETCH(bool, colour);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QList<QImage> frames;
        for (int i = 0; i < 6; ++i)
            frames << (colour ? colourFrame(i) : greyFrame(i));
        for (int i = 0; i < 5; ++i)
            OriginalFrames::write(frames[i], dir.filePath(QString("template%1.bmp").arg(i)));
        OriginalFrames::write(frames[5], dir.filePath("template2.bmp"));
        OriginalFrames::finish();
        for (int i = 0; i < 5; ++i) {
            const QImage read(dir.filePath(QString("template%1.bmp").arg(i)));
            QVERIFY2(!read.isNull(), qPrintable(QString::number(i)));
            QVERIFY2(samePixels(read, frames[i == 2 ? 5 : i]), qPrintable(QString::number(i)));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 5);
    }

    // A folder that is not there: the frame is logged as not written,
    // counted, and reported to the operator once; the frames after it are
    // still written.
    void failedWriteIsTold()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const int before = OriginalFrames::failures();
        const QString lost = dir.filePath("gone/template1.bmp");
        QTest::ignoreMessage(QtWarningMsg, qPrintable("cannot write the raw frame " + lost));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^cannot store: raw frames \\(.*gone\\)"));
        OriginalFrames::write(greyFrame(1), lost);
        OriginalFrames::write(greyFrame(2), dir.filePath("template2.bmp"));
        OriginalFrames::finish();
        QCOMPARE(OriginalFrames::failures(), before + 1);
        QVERIFY(StorageWarning::told());
        QVERIFY(samePixels(QImage(dir.filePath("template2.bmp")), greyFrame(2)));
    }
};

QTEST_MAIN(TstOriginalFrames)
#include "tst_originalframes.moc"
