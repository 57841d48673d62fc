/*
 * Tests for CammerWidgetBase, checking that AllocateImageBuffers sizes every frame buffer from the
 * image width, height and colour flag, and pulls the stage count into range. Template and ignore
 * slots are created empty: a take call allocates a zero-filled buffer once and returns it again
 * with its contents, a read call never allocates, and a release frees the memory. CountingView
 * counts loadStage calls to show that a stage is read once, when it is first used or taken, and
 * read again after releaseStage or new buffers. Other cases check refused sizes, the display scale
 * taken from gShowW and gShowH, and the state of a new view.
 */
#include "cammerwidgetbase.h"
#include "main.h"

#include <QtTest>
#include <algorithm>

namespace {

// A view whose stage loads are counted; each load puts its stage number
// into slot 0, as a file would.
class CountingView : public CammerWidgetBase {
public:
    // Loads per stage index, zeroed at construction; only loadStage below increments them.
    int loads[kStages] = {};

protected:
    void loadStage(int stage) override
    {
        ++loads[stage];
        // The fill byte is stage + 1, so loading stage 2 writes 3 into slot 0, which
        // stageReadOnceWhenUsed expects after any first touch.
        std::fill_n(takeTemplateSlot(stage, 0), frameBytes, uchar(stage + 1));
        templateValid[stage][0] = 1;
        // Marks slot 0 as present so the stage looks like a file holding one template.
        templateCount[stage] = 1;
    }
};

} // namespace

// What a camera view holds for the engine, sized from the camera image.
class TstCammerWidgetBase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Display size that showScaleX and showScaleY are derived from; for 640 x 480 they become
        // 3.0 and 2.25.
        gShowW = 1920;
        gShowH = 1080;
    }

    void buffersFollowTheImage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<int>("stages");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("stagesAllocated");
        // The last column is what allocatedStages() must report for the requested stage count.
        QTest::newRow("grey, 2 stages, 3 slots") << 640 << 480 << false << 2 << 3 << 2;
        QTest::newRow("colour, 4 stages") << 1280 << 1024 << true << 4 << 2 << 4;
        // A request for 12 stages is expected back as 8 and a request for 0 as 1.
        QTest::newRow("stage count pulled into 1..8") << 64 << 48 << false << 12 << 1 << 8;
        QTest::newRow("no stage count") << 64 << 48 << false << 0 << 1 << 1;
        QTest::newRow("no template slots") << 64 << 48 << false << 2 << 0 << 2;
    }
    void buffersFollowTheImage()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, colour);
        QFETCH(int, stages);
        QFETCH(int, slotCount);
        QFETCH(int, stagesAllocated);
        CammerWidgetBase view(2);
        QVERIFY(view.AllocateImageBuffers(width, height, colour, stages, slotCount));
        // For example, 1280 x 1024 colour gives 1310720 pixels and a 3932160-byte frame; 640 x 480
        // grey gives 307200 for both.
        const size_t pixels = size_t(width) * height;
        const size_t frame = colour ? 3 * pixels : pixels;
        QCOMPARE(view.pixelCount, int(pixels));
        QCOMPARE(view.frameBytes, int(frame));
        // Exact float comparison holds because the test computes the same quotient, 1920.0f /
        // width.
        QCOMPARE(view.showScaleX, 1920.0f / width);
        QCOMPARE(view.showScaleY, 1080.0f / height);
        QCOMPARE(view.rawFrame.size(), frame);
        // Colour frames are neither aligned nor positioned: no aligned frame.
        QCOMPARE(view.alignedImage.size(), colour ? size_t(0) : frame);
        QCOMPARE(view.inspectImage.size(), frame);
        // The convert buffer holds one byte per pixel and exists only for colour frames.
        QCOMPARE(view.convertBuffer.size(), colour ? pixels : size_t(0));
        QCOMPARE(view.blobImage.size(), pixels);
        QCOMPARE(view.allocatedStages(), stagesAllocated);
        for (int s = 0; s < kStages; ++s) {
            const bool present = s < stagesAllocated;
            QCOMPARE(view.templates[s].size(), present ? size_t(slotCount) : size_t(0));
            QCOMPARE(view.templateValid[s].size(), present ? size_t(slotCount) : size_t(0));
            // The ignore image holds no memory until a point is put in it.
            QCOMPARE(view.ignoreImage[s].capacity(), size_t(0));
            // Reading the ignore slot must not allocate it; only takeIgnoreSlot does.
            QVERIFY(!view.ignoreSlot(s));
            uchar* ignore = view.takeIgnoreSlot(s);
            QCOMPARE(ignore != nullptr, present);
            if (present) {
                QCOMPARE(view.ignoreImage[s].size(), pixels);
                // A first take fills the whole ignore image with zeros.
                QCOMPARE(std::count(ignore, ignore + pixels, 0), long(pixels));
                ignore[pixels - 1] = 9;
                // A second take must return the same pointer without clearing the marker byte
                // written just above.
                QCOMPARE(view.takeIgnoreSlot(s), ignore); // kept, not zeroed again
                QCOMPARE(view.ignoreSlot(s), ignore);
                QCOMPARE(int(ignore[pixels - 1]), 9);
                view.releaseIgnoreSlot(s);
                QVERIFY(!view.ignoreSlot(s));
                QCOMPARE(view.ignoreImage[s].capacity(), size_t(0));
            }
            // Slots exist but hold no memory until a template is put in.
            for (int k = -1; k <= slotCount; ++k) {
                QVERIFY(!view.templateSlot(s, k));
                if (present && k >= 0 && k < slotCount)
                    QCOMPARE(view.templates[s][size_t(k)].capacity(), size_t(0));
            }
            for (int k = -1; k <= slotCount; ++k) {
                // Taking a slot of an absent stage or an out-of-range index must return null and
                // allocate nothing.
                uchar* taken = view.takeTemplateSlot(s, k);
                if (!present || k < 0 || k >= slotCount) {
                    QVERIFY(!taken);
                    continue;
                }
                QVERIFY(taken);
                QCOMPARE(view.templates[s][size_t(k)].size(), frame);
                QCOMPARE(std::count(taken, taken + frame, 0), long(frame));
                QCOMPARE(view.templateSlot(s, k), taken);
                taken[frame - 1] = 9;
                QCOMPARE(view.takeTemplateSlot(s, k), taken); // taken once, contents kept
                QCOMPARE(int(taken[frame - 1]), 9);
                view.releaseTemplateSlot(s, k);
                QVERIFY(!view.templateSlot(s, k));
                QCOMPARE(view.templates[s][size_t(k)].capacity(), size_t(0));
            }
        }
    }

    void unusableSizesChangeNothing_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("slotCount");
        QTest::newRow("zero width") << 0 << 480 << 1;
        QTest::newRow("negative height") << 640 << -1 << 1;
        // 10000 x 10000 is 100 million pixels, above the 64 Mpixel limit named by the row.
        QTest::newRow("beyond 64 Mpixel") << 10000 << 10000 << 1;
        QTest::newRow("negative slotCount") << 640 << 480 << -1;
    }
    void unusableSizesChangeNothing()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, slotCount);
        CammerWidgetBase view(0);
        QVERIFY(view.AllocateImageBuffers(32, 16, false, 2, 2));
        // The refused call must log this warning; QTest fails the case if the expected message
        // never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("image buffers of .* refused"));
        QVERIFY(!view.AllocateImageBuffers(width, height, true, 2, slotCount));
        QCOMPARE(view.imageWidth, 32);
        // 32 x 16 grey from the first allocation is 512 bytes, still in place after the refusal.
        QCOMPARE(view.frameBytes, 512);
        QCOMPARE(view.rawFrame.size(), size_t(512));
        QCOMPARE(view.templateSlotCount(), 2);
        // Stage 1, slot 1 of the old layout must still be usable.
        QVERIFY(view.takeTemplateSlot(1, 1));
    }

    void reallocationDropsUnusedStages()
    {
        CammerWidgetBase view(0);
        QVERIFY(view.AllocateImageBuffers(32, 16, true, 4, 2));
        // Set directly so the test can see reallocation clear the count of a stage that is
        // dropped.
        view.templateCount[3] = 2;
        QVERIFY(view.takeTemplateSlot(3, 1));
        QVERIFY(view.takeTemplateSlot(1, 0));
        // Shrinks to 2 stages and 1 slot and switches from colour to grey.
        QVERIFY(view.AllocateImageBuffers(16, 8, false, 2, 1));
        QCOMPARE(view.templates[3].capacity(), size_t(0));
        // The new frame is grey, so the convert buffer's memory must be freed, not just emptied.
        QCOMPARE(view.convertBuffer.capacity(), size_t(0));
        QCOMPARE(view.templateCount[3], 0);
        QVERIFY(!view.templateSlot(3, 0));
        // A template of the old size is not kept in a slot of the new one.
        QCOMPARE(view.templates[1].size(), size_t(1));
        QVERIFY(!view.templateSlot(1, 0));
        QCOMPARE(view.templates[1][0].capacity(), size_t(0));
        QVERIFY(view.takeTemplateSlot(1, 0));
        // A fresh take allocates at the new frame size, 16 x 8 = 128 bytes.
        QCOMPARE(view.templates[1][0].size(), size_t(128));
    }

    void stageReadOnceWhenUsed_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("used") << "use";
        QTest::newRow("a template put in") << "takeTemplate";
        QTest::newRow("an ignore point put in") << "takeIgnore";
    }
    // A stage is read the first time it is used, once; whatever is put in
    // afterwards stays. Reading flags or slots does not read the stage.
    void stageReadOnceWhenUsed()
    {
        QFETCH(QString, first);
        CountingView v;
        QVERIFY(v.AllocateImageBuffers(32, 16, false, 4, 3));
        // These reads of slots and counts must not trigger a load.
        QVERIFY(!v.templateSlot(2, 0));
        QVERIFY(!v.ignoreSlot(2));
        QCOMPARE(v.templateCount[2], 0);
        QCOMPARE(v.loads[2], 0);
        QVERIFY(!v.stageLoaded(2));
        // Each of the three first touches must trigger exactly one load of stage 2.
        if (first == "use")
            v.useStage(2);
        else if (first == "takeTemplate")
            std::fill_n(v.takeTemplateSlot(2, 1), v.frameBytes, uchar(99));
        else
            v.takeIgnoreSlot(2)[5] = 255;
        QVERIFY(v.stageLoaded(2));
        QCOMPARE(v.loads[2], 1);
        // The loaded slot 0 holds 3, the stage + 1 value written by CountingView.
        QCOMPARE(int(v.templateSlot(2, 0)[0]), 3);
        v.useStage(2);
        // Writing after the load must survive later useStage calls, which must not reload and
        // restore the 3.
        std::fill_n(v.takeTemplateSlot(2, 0), v.frameBytes, uchar(42));
        QCOMPARE(v.loads[2], 1);
        QCOMPARE(int(v.templateSlot(2, 0)[0]), 42);
        if (first == "takeTemplate")
            QCOMPARE(int(v.templateSlot(2, 1)[0]), 99);
        if (first == "takeIgnore")
            QCOMPARE(int(v.ignoreSlot(2)[5]), 255);
        // The other stages stay unread; stages that do not exist are never read.
        for (int s : {0, 1, 3})
            QCOMPARE(v.loads[s], 0);
        // Stage 4 lies past the 4 allocated stages and -1 is negative; neither may be read.
        v.useStage(4);
        v.useStage(-1);
        QCOMPARE(v.loads[4], 0);
        QVERIFY(!v.stageLoaded(4));
        // A stage let go holds nothing and is read again when next used;
        // the others keep what they hold.
        v.useStage(1);
        std::fill_n(v.takeTemplateSlot(1, 2), v.frameBytes, uchar(7));
        v.releaseStage(2);
        QVERIFY(!v.stageLoaded(2));
        QCOMPARE(v.templateCount[2], 0);
        for (int k = 0; k < v.templateSlotCount(); ++k) {
            QVERIFY(!v.templateSlot(2, k));
            // Release also clears each validity flag, not just the slot memory.
            QCOMPARE(v.templateValid[2][size_t(k)], 0);
        }
        QVERIFY(!v.ignoreSlot(2));
        QCOMPARE(int(v.templateSlot(1, 2)[0]), 7);
        v.useStage(2);
        // The second load of stage 2 happens only because it was released.
        QCOMPARE(v.loads[2], 2);
        QCOMPARE(int(v.templateSlot(2, 0)[0]), 3);
        v.releaseStage(2);
        // New buffers: every stage is unread again.
        QVERIFY(v.AllocateImageBuffers(32, 16, false, 4, 3));
        QVERIFY(!v.stageLoaded(2));
        QVERIFY(!v.templateSlot(2, 0));
        v.useStage(2);
        QCOMPARE(v.loads[2], 3);
    }

    void scaleIsOneWithoutDisplaySize()
    {
        // gShowW is restored before any comparison, since a failing QCOMPARE returns early and
        // would leave 0 behind for later tests.
        const int w = gShowW;
        gShowW = 0;
        CammerWidgetBase view(0);
        QVERIFY(view.AllocateImageBuffers(640, 480, false, 1, 1));
        gShowW = w;
        // A zero display width gives a scale of 1, while the height still scales: 1080 / 480 =
        // 2.25.
        QCOMPARE(view.showScaleX, 1.0f);
        QCOMPARE(view.showScaleY, 2.25f);
    }

    void newViewStartsEmpty()
    {
        CammerWidgetBase view(5);
        QCOMPARE(view.cameraNo, 5);
        // The camera number reaches both stores, which must be distinct objects.
        QCOMPARE(view.savedStore->camNo, 5);
        QCOMPARE(view.editStore->camNo, 5);
        QVERIFY(view.savedStore.get() != view.editStore.get());
        const CammerSingleton& s = *view.savedStore;
        for (int g = 0; g < kStages; ++g)
            QCOMPARE(s.roiNum[g], 0);
        // Index 49 and stage 7 probe the far ends of the ROI tables for zero initialisation.
        QCOMPARE(s.roiOut[49], 0);
        QCOMPARE(s.roiPolygon[7][49].pointNum, 0);
        QCOMPARE(s.roiPolygon[7][49].points[kMaxPolygonPoints - 1], QPoint(0, 0));
        QCOMPARE(s.roiPolygon[3][0].imagePoints[0], QPoint(0, 0));
        // A default QRect spans (0,0) to (-1,-1), so the rectangle ROIs start out null.
        QCOMPARE(s.roiRect[0][0].rect, QRect(QPoint(0, 0), QPoint(-1, -1)));
        QCOMPARE(s.roiCircle[0][0].radius, 0);
        QCOMPARE(view.defectBoxes[7][49][99][3], 0);
        QVERIFY(view.detectOK);
        QVERIFY(!view.showBlobs);
        QCOMPARE(view.showScaleX, 1.0f);
        QCOMPARE(view.HotCameraGetTemperature(0, 0), 0);
        // warnOperator prefixes the text with the camera number, giving "camera 5 : ".
        QTest::ignoreMessage(QtWarningMsg, "camera 5 : Camera parameter file error!");
        view.warnOperator(QStringLiteral("Camera parameter file error!"));
    }
};

// Runs the test slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstCammerWidgetBase)
#include "tst_cammerwidgetbase.moc"
