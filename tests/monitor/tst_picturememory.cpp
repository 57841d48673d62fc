// The result pictures' memory: mapped for each picture, given back when the
// last holder lets go, one freed buffer kept for the next picture.
#include "picturememory.h"

#include <QPainter>
#include <QtTest>
#include <vector>

class TstPictureMemory : public QObject {
    Q_OBJECT

    static constexpr int kW = 640, kH = 480;
    static constexpr qint64 kBytes = 4 * kW * kH;

private slots:
    // A picture works as any other: drawn on, read, copied on write.
    void aPictureLikeAnyOther()
    {
        QImage img = PictureMemory::picture(kW, kH);
        QVERIFY(PictureMemory::mapped(img));
        QCOMPARE(img.size(), QSize(kW, kH));
        QCOMPARE(img.format(), QImage::Format_RGB32);
        QCOMPARE(img.bytesPerLine(), 4 * kW);
        img.fill(qRgb(10, 20, 30));
        {
            QPainter p(&img);
            p.fillRect(QRect(5, 5, 10, 10), Qt::red);
        }
        QCOMPARE(img.pixel(0, 0), qRgb(10, 20, 30));
        QCOMPARE(img.pixel(7, 7), qRgb(255, 0, 0));
        // Drawing on a shared picture detaches it onto the heap; the mapped
        // one is left as it was.
        const QImage shared = img;
        img.fill(qRgb(1, 2, 3));
        QVERIFY(!PictureMemory::mapped(img));
        QVERIFY(PictureMemory::mapped(shared));
        QCOMPARE(shared.pixel(0, 0), qRgb(10, 20, 30));
        QVERIFY(PictureMemory::picture(0, kH).isNull());
        QVERIFY(PictureMemory::picture(kW, -1).isNull());
    }

    // Held pictures keep their memory, copies sharing it; once let go all
    // of it goes back but one buffer, which the next picture of its size
    // takes. A picture of another size maps its own.
    void memoryGoesBackWhenLetGo_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("copiesHeld");
        QTest::newRow("one") << 1 << false;
        QTest::newRow("a burst of eight") << 8 << false;
        QTest::newRow("eight, each copied") << 8 << true;
    }
    void memoryGoesBackWhenLetGo()
    {
        QFETCH(int, pictures);
        QFETCH(bool, copiesHeld);
        // Whatever an earlier row left kept.
        { const QImage clear = PictureMemory::picture(kW, kH); }
        const qint64 base = PictureMemory::mappedBytes();
        QCOMPARE(PictureMemory::keptBuffers(), 1);
        std::vector<QImage> held, copies;
        for (int i = 0; i < pictures; ++i)
            held.push_back(PictureMemory::picture(kW, kH));
        QCOMPARE(PictureMemory::mappedBytes(), base + (pictures - 1) * kBytes);
        QCOMPARE(PictureMemory::keptBuffers(), 0);
        if (copiesHeld)
            copies = held;
        held.clear();
        QCOMPARE(PictureMemory::mappedBytes(), copiesHeld ? base + (pictures - 1) * kBytes : base);
        copies.clear();
        QCOMPARE(PictureMemory::mappedBytes(), base);
        QCOMPARE(PictureMemory::keptBuffers(), 1);

        // The next picture of that size takes the kept buffer...
        const uchar* kept = nullptr;
        {
            const QImage first = PictureMemory::picture(kW, kH);
            kept = first.constBits();
        }
        {
            const QImage again = PictureMemory::picture(kW, kH);
            QCOMPARE(again.constBits(), kept);
            QCOMPARE(PictureMemory::mappedBytes(), base);
            QCOMPARE(PictureMemory::keptBuffers(), 0);
            // ... one of another size maps its own, kept once let go...
            {
                const QImage other = PictureMemory::picture(kW / 2, kH);
                QVERIFY(PictureMemory::mapped(other));
                QCOMPARE(PictureMemory::mappedBytes(), base + kBytes / 2);
            }
            QCOMPARE(PictureMemory::mappedBytes(), base + kBytes / 2);
            QCOMPARE(PictureMemory::keptBuffers(), 1);
        }
        // ... until a newer one is let go in its place.
        QCOMPARE(PictureMemory::mappedBytes(), base);
        QCOMPARE(PictureMemory::keptBuffers(), 1);
    }
};

QTEST_GUILESS_MAIN(TstPictureMemory)
#include "tst_picturememory.moc"
