// Tiling of the camera views and the zoom of the full-screen view.
#include "viewlayout.h"

#include <QtTest>

class TstViewLayout : public QObject {
    Q_OBJECT

private slots:
    // Screen of 1920 × 1080: one camera fills it, two split it into halves, three or four share a
    // 2 × 2 grid, six use three columns 641 wide, seven use four columns 480 wide.
    void tiles_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<QList<QRect>>("rects");
        QTest::newRow("1") << 1 << QList<QRect>{QRect(0, 0, 1920, 1080)};
        QTest::newRow("2") << 2 << QList<QRect>{QRect(0, 0, 960, 1080), QRect(960, 0, 960, 1080)};
        QTest::newRow("3") << 3
                           << QList<QRect>{QRect(0, 0, 960, 540), QRect(960, 0, 960, 540), QRect(0, 540, 960, 540)};
        QTest::newRow("4") << 4
                           << QList<QRect>{QRect(0, 0, 960, 540), QRect(960, 0, 960, 540), QRect(0, 540, 960, 540),
                                           QRect(960, 540, 960, 540)};
        QTest::newRow("6") << 6
                           << QList<QRect>{QRect(0, 0, 641, 540), QRect(641, 0, 641, 540), QRect(1282, 0, 641, 540),
                                           QRect(0, 540, 641, 540), QRect(641, 540, 641, 540),
                                           QRect(1282, 540, 641, 540)};
        QTest::newRow("7") << 7
                           << QList<QRect>{QRect(0, 0, 480, 540), QRect(480, 0, 480, 540), QRect(960, 0, 480, 540),
                                           QRect(1440, 0, 480, 540), QRect(0, 540, 480, 540),
                                           QRect(480, 540, 480, 540), QRect(960, 540, 480, 540)};
    }
    void tiles()
    {
        QFETCH(int, cameras);
        QFETCH(QList<QRect>, rects);
        // Only the listed indices are compared, one per camera.
        for (int i = 0; i < rects.size(); ++i)
            QCOMPARE(ViewLayout::tileRect(i, cameras, 1920, 1080), rects[i]);
    }

    // The cell no camera fills, cut to the screen; none when all are filled.
    void freeCell_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<QRect>("cell");
        QTest::newRow("1") << 1 << QRect();
        QTest::newRow("2") << 2 << QRect();
        // Three cameras leave the bottom-right quarter; five leave the third cell of the lower
        // row, starting at 1282 and cut to 638 so that it ends at 1920; seven leave the last of
        // four columns.
        QTest::newRow("3") << 3 << QRect(960, 540, 960, 540);
        QTest::newRow("4") << 4 << QRect();
        QTest::newRow("5") << 5 << QRect(1282, 540, 638, 540);
        QTest::newRow("6") << 6 << QRect();
        QTest::newRow("7") << 7 << QRect(1440, 540, 480, 540);
        QTest::newRow("8") << 8 << QRect();
    }
    void freeCell()
    {
        QFETCH(int, cameras);
        QFETCH(QRect, cell);
        QCOMPARE(ViewLayout::freeCell(cameras, 1920, 1080), cell);
    }

    void zoomInSteps()
    {
        ViewLayout::Zoom z;
        // Each step multiplies the factor by 1.2, so five steps give 1.2^5 = 2.48832; thirty more
        // would pass 32, and the factor stops at 32 exactly.
        for (int i = 0; i < 5; ++i)
            z = ViewLayout::scale(z, QPoint(0, 0), 1);
        QVERIFY(qAbs(z.factor - 2.48832) < 1e-9);
        for (int i = 0; i < 30; ++i)
            z = ViewLayout::scale(z, QPoint(0, 0), 1);
        QCOMPARE(z.factor, 32.0);
    }

    void zoomOutSnaps()
    {
        // Zooming about a point other than the origin moves the offset; stepping back down to 1.0
        // snaps the offset to zero as well.
        ViewLayout::Zoom z = ViewLayout::scale({}, QPoint(500, 300), 1);
        QCOMPARE(z.factor, 1.2);
        QVERIFY(!z.offset.isNull());
        z = ViewLayout::scale(z, QPoint(500, 300), -1);
        QCOMPARE(z.factor, 1.0);
        QCOMPARE(z.offset, QPointF(0, 0));
        // 1.44 / 1.2 = 1.2 stays; 1.2 / 1.2 snaps.
        z = ViewLayout::scale(ViewLayout::scale({}, QPoint(1, 1), 1), QPoint(1, 1), 1);
        z = ViewLayout::scale(z, QPoint(1, 1), -1);
        QVERIFY(qAbs(z.factor - 1.2) < 1e-9);
    }

    void zoomKeepsTheCentre()
    {
        const QPoint centre(700, 400);
        ViewLayout::Zoom z;
        for (int i = 0; i < 3; ++i) {
            // The image point under the cursor, (cursor − offset) / factor, must be the same
            // before and after each step, so the cursor stays on the same pixel.
            const QPointF before = (QPointF(centre) - z.offset) / z.factor;
            z = ViewLayout::scale(z, centre, 1);
            const QPointF after = (QPointF(centre) - z.offset) / z.factor;
            QVERIFY(qAbs(before.x() - after.x()) < 1e-3 && qAbs(before.y() - after.y()) < 1e-3);
        }
        // Direction 0 returns to factor 1 with no offset, whatever the zoom was.
        QCOMPARE(ViewLayout::scale(z, centre, 0).factor, 1.0);
        QCOMPARE(ViewLayout::scale(z, centre, 0).offset, QPointF(0, 0));
    }

    void pan()
    {
        ViewLayout::Zoom z;
        // At factor 1 a move leaves the offset at zero; at factor 2 the moves (0, −1) then (1, 0)
        // give (2, −2), that is, each step scaled by the factor.
        QCOMPARE(ViewLayout::move(z, 0, -1).offset, QPointF(0, 0));
        z.factor = 2.0;
        z = ViewLayout::move(z, 0, -1);
        z = ViewLayout::move(z, 1, 0);
        QCOMPARE(z.offset, QPointF(2, -2));
    }
};

QTEST_GUILESS_MAIN(TstViewLayout)
#include "tst_viewlayout.moc"
