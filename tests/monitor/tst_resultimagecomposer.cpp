// Composing result images from a view's judged frame and regions, their
// labels and the alarm-clearing captions.
#include "cammerwidgetbase.h"
#include "main.h"
#include "messagetable.h"
#include "picturememory.h"
#include "regionlabel.h"
#include "resultimagecomposer.h"
#include "resultimagehandover.h"
#include "wizardpara.h"

#include <QtTest>

namespace RIH = ResultImageHandover;
namespace RIC = ResultImageComposer;

class TstResultImageComposer : public QObject {
    Q_OBJECT

    // A grey 480 x 270 frame (a quarter of the display) with four regions of
    // stage 1: an OK rectangle, an NG rectangle with one defect box, an NG
    // circle and an OK polygon.
    CammerWidgetBase* view = nullptr;

    static bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
    static bool isGreen(QRgb c) { return qGreen(c) > 180 && qRed(c) < 90 && qBlue(c) < 90; }
    static int count(const QImage& img, const QRect& area, bool (*pred)(QRgb))
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += pred(img.pixel(x, y));
        return n;
    }

    void addRect(int j, QRect display)
    {
        CammerSingleton& s = *view->savedStore;
        s.roiShape[1][j] = kShapeRect;
        s.roiRect[1][j].rect = display;
        s.roiRect[1][j].setShowA(view->showScaleX, view->showScaleY);
        s.roiRect[1][j].setImageRect();
    }

private slots:
    void initTestCase()
    {
        fillMessageTable();
        gLan = 1;
        gShowW = 1920;
        gShowH = 1080;
        pMutexSaveFail = new QMutex;
        gpWPara = new WizardPara;
        gpWPara->defectArea = 77;
    }

    void init()
    {
        view = new CammerWidgetBase(0);
        QVERIFY(view->AllocateImageBuffers(480, 270, false, 2, 1));
        std::fill(view->inspectImage.begin(), view->inspectImage.end(), uchar(100));
        CammerSingleton& s = *view->savedStore;
        s.roiNum[1] = 4;
        addRect(0, QRect(QPoint(400, 400), QPoint(799, 599)));    // image (100,100)-(199,149)
        addRect(1, QRect(QPoint(1000, 200), QPoint(1399, 599)));  // image (250,50)-(349,149)
        s.roiShape[1][2] = kShapeCircle;
        Circle& c = s.roiCircle[1][2];
        c.centerX = 1600;
        c.centerY = 800;
        c.radius = 120;
        c.UpdateRect();
        c.setShowA(view->showScaleX, view->showScaleY);
        c.setImageRect();
        s.roiShape[1][3] = kShapePolygon;
        const QPoint tri[3] = {QPoint(200, 900), QPoint(600, 900), QPoint(400, 1040)};
        s.roiPolygon[1][3].SetPoints(3, tri);
        s.roiPolygon[1][3].setShowA(view->showScaleX, view->showScaleY);
        s.roiPolygon[1][3].setImageRect();
        for (int j = 0; j < 4; ++j)
            view->regionOK[1][j] = j == 0 || j == 3;
        view->detectOK = false;
        auto& boxes = view->defectBoxes[1][1];
        boxes[0][0] = 1;
        boxes[1][0] = 270;
        boxes[1][1] = 70;
        boxes[1][2] = 291;
        boxes[1][3] = 91;
        QVERIFY(RIH::allocate(0, 480, 270));
    }

    void cleanup()
    {
        RIC::finish();
        delete view;
    }

    void greyFrameIsExpanded()
    {
        view->inspectImage[5 * 480 + 7] = 33;
        const QImage img = RIC::frameImage(*view);
        QCOMPARE(img.size(), QSize(480, 270));
        QCOMPARE(img.pixel(7, 5), qRgb(33, 33, 33));
        QCOMPARE(img.pixel(8, 5), qRgb(100, 100, 100));
    }

    void colourFrameIsCopied()
    {
        CammerWidgetBase colour(1);
        QVERIFY(colour.AllocateImageBuffers(8, 4, true, 1, 1));
        uchar* px = colour.inspectImage.data() + 3 * (2 * 8 + 3);
        px[0] = 10;  // blue
        px[1] = 20;  // green
        px[2] = 30;  // red
        QCOMPARE(RIC::frameImage(colour).pixel(3, 2), qRgb(30, 20, 10));
    }

    void ngImage()
    {
        int first = -1;
        const QImage img = RIC::compose(*view, 1, RIH::kSlotNG, false, &first);
        QCOMPARE(first, 2);
        // Verdict mark, red, left of x 40 above the baseline 80.
        QVERIFY(count(img, QRect(5, 55, 40, 27), isRed) > 20);
        // Outlines: OK rectangle green, NG rectangle and circle red.
        QVERIFY(isGreen(img.pixel(100, 125)));
        QVERIFY(isRed(img.pixel(250, 125)));
        QVERIFY(isRed(img.pixel(370, 200)));  // circle centre (400,200), radius 30
        // Defect box (270, 70)-(291, 91), right and bottom exclusive: its
        // outline runs along its first column and just past its last.
        QVERIFY(isRed(img.pixel(270, 80)));
        QVERIFY(isRed(img.pixel(291, 80)));
        QVERIFY(isRed(img.pixel(280, 91)));
        QCOMPARE(img.pixel(280, 80), qRgb(100, 100, 100));
        QCOMPARE(img.pixel(292, 80), qRgb(100, 100, 100));
        // Labels just above their shapes: red over the NG rectangle, green over the OK one.
        QVERIFY(count(img, QRect(250, 24, 120, 25), isRed) > 20);
        QVERIFY(count(img, QRect(100, 74, 120, 25), isGreen) > 20);
        // No safety-door title.
        QCOMPARE(count(img, QRect(5, 88, 90, 25), isRed), 0);
    }

    void okImageAndDoorTitle()
    {
        const QImage img = RIC::compose(*view, 1, RIH::kSlotOK, true);
        QVERIFY(count(img, QRect(5, 55, 40, 27), isGreen) > 20);
        QVERIFY(count(img, QRect(5, 88, 90, 25), isGreen) > 50);
    }

    // The label text, per algorithm and use.
    void labels_data()
    {
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<int>("regions");
        QTest::addColumn<int>("regionKernel");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("viewText");
        QTest::addColumn<QString>("image");
        QTest::newRow("defect, global area") << 0 << 4 << 0 << 12 << "3: 77 / 12 " << "3: 77 / 12 ";
        QTest::newRow("defect, own kernel") << 0 << 4 << 1 << 12 << "3: 40 / 12 " << "3: 40 / 12 ";
        QTest::newRow("spot") << 1 << 4 << 0 << 5 << "3: 25--40 / 5 " << "3: 25--40 / 5 ";
        QTest::newRow("similarity") << 6 << 4 << 0 << 88 << "3: 25 / 88 " << "3: 25 / 88 ";
        QTest::newRow("temperature") << 9 << 4 << 0 << 655 << "3: 25--40 / 6.55 " << "3: 25--40 / 6.55  / 655 ";
        QTest::newRow("other") << 2 << 4 << 0 << 9 << "3: 40 / 9 " << "3: 40 / 9 ";
        QTest::newRow("eleven regions") << 1 << 11 << 0 << 5 << "3: 5" << "3: 5";
        QTest::newRow("eleven, temperature") << 9 << 11 << 0 << 655 << "3: 6.55" << "3: 655";
        QTest::newRow("ten regions") << 6 << 10 << 0 << 1 << "3: 25 / 1 " << "3: 25 / 1 ";
    }
    void labels()
    {
        QFETCH(int, algorithm);
        QFETCH(int, regions);
        QFETCH(int, regionKernel);
        QFETCH(int, value);
        QFETCH(QString, viewText);
        QFETCH(QString, image);
        gpWPara->isRegionKernel = regionKernel;
        CammerSingleton& s = *view->savedStore;
        s.roiNum[1] = regions;
        s.roiFunc[1][2] = algorithm;
        s.roiPara1[1][2] = 25;
        s.roiPara2[1][2] = algorithm == 9 ? 0x1228 : 40;  // temperature: the low byte is the limit
        QCOMPARE(RegionLabel::text(s, 1, 2, value, RegionLabel::Use::View), viewText);
        QCOMPARE(RegionLabel::text(s, 1, 2, value, RegionLabel::Use::ResultImage), image);
        gpWPara->isRegionKernel = 0;
    }

    // Composing into a slot: the region number, and a queued picture kept.
    void saveIntoSlots()
    {
        QVERIFY(RIC::save(*view, 0, 1, RIH::kSlotNG, false));
        QCOMPARE(RIH::failIndex(0, 1), 2);
        // The OK half of a pair keeps the NG half's region.
        view->regionOK[1][1] = true;
        view->regionOK[1][2] = true;
        QVERIFY(RIC::save(*view, 0, 1, RIH::kSlotOK, false));
        QCOMPARE(RIH::failIndex(0, 1), 2);
        // A fresh NG picture names its own first NG region.
        view->regionOK[1][3] = false;
        QVERIFY(RIC::save(*view, 0, 1, RIH::kSlotNG, false));
        QCOMPARE(RIH::failIndex(0, 1), 4);

        // A queued picture stays as it was while the next one is composed.
        RIC::setPending(0, 1, true, false);
        RIC::finish();
        const QImage queued = RIH::get(0, 1, RIH::kSlotNG);
        QCOMPARE(queued, RIC::compose(*view, 1, RIH::kSlotNG, false));
        view->regionOK[1][0] = false;
        QVERIFY(RIC::save(*view, 0, 1, RIH::kSlotNG, false));
        QCOMPARE(RIH::failIndex(0, 1), 1);
        RIC::finish();
        QVERIFY(RIH::get(0, 1, RIH::kSlotNG) != queued);
        RIH::Pending taken;
        QVERIFY(RIH::takeNext(0, 1, taken));
        QCOMPARE(taken.image[RIH::kSlotNG], queued);
        QCOMPARE(taken.regionIndex[RIH::kSlotNG], 4);
        QVERIFY(!taken.has(RIH::kSlotOK));
    }

    // The slot's next verdict draws over the slot's picture once nothing
    // else holds it (the writer has written it and let it go): the same
    // buffer, and the same picture as one composed afresh, so that a frame-
    // sized picture is not made anew for every verdict. A picture still
    // waiting for the writer is never drawn over.
    void slotPictureReused_data()
    {
        QTest::addColumn<bool>("written");
        QTest::newRow("written and let go") << true;
        QTest::newRow("still queued") << false;
    }
    void slotPictureReused()
    {
        QFETCH(bool, written);
        const QImage firstExpected = RIC::compose(*view, 1, RIH::kSlotNG, false);
        QVERIFY(RIC::save(*view, 0, 1, RIH::kSlotNG, false));
        RIC::setPending(0, 1, true, false);
        RIC::finish();
        const uchar* firstBits = RIH::get(0, 1, RIH::kSlotNG).constBits();
        if (written) {
            RIH::Pending writer;
            QVERIFY(RIH::takeNext(0, 1, writer));
            QCOMPARE(writer.image[RIH::kSlotNG], firstExpected);
        }

        // Another frame, another verdict.
        RIC::waitFrameCopied(*view);
        std::fill(view->inspectImage.begin(), view->inspectImage.end(), uchar(30));
        view->regionOK[1][1] = true;
        view->regionOK[1][0] = false;
        QVERIFY(RIC::save(*view, 0, 1, RIH::kSlotNG, false));
        RIC::finish();
        const QImage second = RIH::get(0, 1, RIH::kSlotNG);
        QCOMPARE(second.constBits() == firstBits, written);
        QCOMPARE(second, RIC::compose(*view, 1, RIH::kSlotNG, false));
        QVERIFY(second != firstExpected);
        if (!written) {
            RIH::Pending writer;
            QVERIFY(RIH::takeNext(0, 1, writer));
            QCOMPARE(writer.image[RIH::kSlotNG], firstExpected);
        }
    }

    // A verdict's pictures hold memory only until the writer has taken and
    // written them: no slot keeps a frame-sized picture between verdicts.
    void memoryGoesOnceWritten()
    {
        { const QImage clear = PictureMemory::picture(480, 270); }
        const qint64 base = PictureMemory::mappedBytes();
        QVERIFY(RIC::save(*view, 0, 1, RIH::kSlotNG, false));
        QVERIFY(RIC::save(*view, 0, 1, RIH::kSlotOK, false));
        RIC::setPending(0, 1, true, true);
        RIC::finish();
        QVERIFY(PictureMemory::mapped(RIH::get(0, 1, RIH::kSlotNG)));
        QVERIFY(PictureMemory::mapped(RIH::get(0, 1, RIH::kSlotOK)));
        QCOMPARE(PictureMemory::mappedBytes(), base + 4 * 480 * 270);
        {
            RIH::Pending writer;
            QVERIFY(RIH::takeNext(0, 1, writer));
            QVERIFY(writer.isPair());
            QVERIFY(!RIH::holds(0, 1, RIH::kSlotNG));
            QVERIFY(!RIH::holds(0, 1, RIH::kSlotOK));
            QCOMPARE(PictureMemory::mappedBytes(), base + 4 * 480 * 270);
        }
        QCOMPARE(PictureMemory::mappedBytes(), base);
    }

    void captions_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("skipped") << 4 << 9 << true;
        QTest::newRow("template added") << 5 << 9 << true;
        QTest::newRow("switched to mould") << 6 << 9 << true;
        QTest::newRow("re-detected") << 7 << 8 << true;
        QTest::newRow("OK image of re-detection") << 8 << 10 << true;
        QTest::newRow("plain NG") << 3 << 3 << false;
        QTest::newRow("none") << 0 << 0 << false;
    }
    void captions()
    {
        QFETCH(int, state);
        QFETCH(int, next);
        QFETCH(bool, drawn);
        QVERIFY(RIC::save(*view, 0, 0, RIH::kSlotNG, false));
        RIC::finish();
        const QImage before = RIH::get(0, 0, RIH::kSlotNG);
        int s = state;
        RIC::updateCaption(0, 0, RIH::kSlotNG, s);
        QCOMPARE(s, next);
        RIC::finish();
        const QImage after = RIH::get(0, 0, RIH::kSlotNG);
        QCOMPARE(after != before, drawn);
        if (drawn)
            QVERIFY(count(after, QRect(55, 55, 300, 27), isRed) > 50);
    }

    // An NG verdict that comes while the previous NG picture still waits for
    // the writer: the new picture is composed, the alarm's caption goes on it,
    // and both are written, the earlier one unchanged.
    void captionGoesOnTheCurrentPicture()
    {
        QVERIFY(RIC::save(*view, 0, 0, RIH::kSlotNG, false));
        RIC::setPending(0, 0, true, false);
        // The next judgement may rewrite the frame once the composer has
        // its copy, whether or not it has drawn the picture yet.
        RIC::waitFrameCopied(*view);
        std::fill(view->inspectImage.begin(), view->inspectImage.end(), uchar(30));
        QVERIFY(RIC::save(*view, 0, 0, RIH::kSlotNG, false));
        int s = 7;
        RIC::updateCaption(0, 0, RIH::kSlotNG, s);
        QCOMPARE(s, 8);
        RIC::finish();
        const QImage current = RIH::get(0, 0, RIH::kSlotNG);
        QCOMPARE(qGray(current.pixel(470, 260)), 30);
        QVERIFY(count(current, QRect(55, 55, 300, 27), isRed) > 50);
        RIC::setPending(0, 0, true, false);
        RIC::finish();

        RIH::Pending first, second, none;
        QVERIFY(RIH::takeNext(0, 0, first));
        QVERIFY(RIH::takeNext(0, 0, second));
        QVERIFY(!RIH::takeNext(0, 0, none));
        QCOMPARE(qGray(first.image[RIH::kSlotNG].pixel(470, 260)), 100);
        QVERIFY(count(first.image[RIH::kSlotNG], QRect(55, 55, 300, 27), isRed) == 0);
        QCOMPARE(second.image[RIH::kSlotNG], current);
    }
};

QTEST_MAIN(TstResultImageComposer)
#include "tst_resultimagecomposer.moc"
