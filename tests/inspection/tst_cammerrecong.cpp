#include "cammerrecongnize.h"
#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "enginesinks.h"
#include "evalset.h"
#include "fakeview.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "patchrefiner.h"
#include "synthscene.h"
#include "templateplaceholder.h"
#include "wizardpara.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <map>

namespace {

struct Point {
    int camera;
    QString key;
    QPointF point;
};

} // namespace

// The engine judged end to end on synthetic frames, through a fake view, a
// fake main window and the sink seam.
class TstCammerRecong : public QObject {
    Q_OBJECT
    FakeWin win;
    WizardPara para;
    std::unique_ptr<FakeView> view;
    QList<param_roi> queued;
    QList<Point> points;
    int rows = 0;
    int link = 1;

    void MakeView(int w, int h, bool colour = false)
    {
        view = std::make_unique<FakeView>(0);
        QVERIFY(view->AllocateImageBuffers(w, h, colour, 8, 10));
        view->typeId = "HKHotCamera_IID";
    }
    cv::Mat Mat(std::vector<uchar>& buffer) { return cv::Mat(view->imageHeight, view->imageWidth, CV_8UC1, buffer.data()); }
    cv::Mat Slot(int g, int k) { return cv::Mat(view->imageHeight, view->imageWidth, CV_8UC1, view->takeTemplateSlot(g, k)); }
    void SetTemplate(int g, int k, const cv::Mat& img)
    {
        // Three bytes a pixel on a colour camera.
        img.copyTo(cv::Mat(view->imageHeight, view->imageWidth, img.type(), view->takeTemplateSlot(g, k)));
        view->templateValid[g][size_t(k)] = 1;
        view->templateCount[g] = 0;
        for (int v : view->templateValid[g])
            view->templateCount[g] += v;
    }
    // Appends a rectangular region to both stores; returns its index.
    int AddRect(int g, int alg, cv::Rect r, int p1 = 0, int p2 = 0, int p3 = 0)
    {
        int j = -1;
        for (CammerSingleton* s : {view->savedStore.get(), view->editStore.get()}) {
            j = s->roiNum[g]++;
            s->roiFunc[g][j] = alg;
            s->roiShape[g][j] = kShapeRect;
            s->roiRect[g][j].imageRect = QRect(r.x, r.y, r.width, r.height);
            s->roiPara1[g][j] = p1;
            s->roiPara2[g][j] = p2;
            s->roiPara3[g][j] = p3;
        }
        view->roiMask[g][j] = view->savedStore->RegionMask(g, j);
        view->editRoiMask[g][j] = view->editStore->RegionMask(g, j);
        return j;
    }
    void SetInspect(const cv::Mat& img) { img.copyTo(Mat(view->inspectImage)); }
    // A grooved board: grooves 9-13 px apart whose spacing drifts across the
    // board, bent a little as a wavy panel is, under faint grain.
    static cv::Mat Grooves(int w, int h, uint64_t seed, double grainSigma = 14, double drift = 0.9)
    {
        cv::RNG rng(seed);
        cv::Mat grain(h, w, CV_32F);
        rng.fill(grain, cv::RNG::NORMAL, 0, grainSigma);
        cv::GaussianBlur(grain, grain, cv::Size(), 2.0);
        cv::Mat img(h, w, CV_8UC1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double u = x + 4.0 * std::sin(y / 90.0);
                const double phase = 2 * CV_PI * (u / 11.0 + drift * std::sin(u / 170.0));
                img.at<uchar>(y, x) = cv::saturate_cast<uchar>(120 + 45 * std::sin(phase) + grain.at<float>(y, x));
            }
        return img;
    }
    // A smooth mould: broad soft shading and a few round, blurred hollows,
    // nothing that makes a feature for the alignment to match.
    static cv::Mat Smooth(int w, int h)
    {
        cv::Mat img(h, w, CV_8UC1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.at<uchar>(y, x) = cv::saturate_cast<uchar>(90 + 60.0 * x / w + 30.0 * y / h);
        for (const cv::Point& c : {cv::Point(w / 4, h / 3), cv::Point(2 * w / 3, h / 2), cv::Point(w / 2, 3 * h / 4)})
            cv::circle(img, c, h / 8, cv::Scalar(70), cv::FILLED);
        cv::GaussianBlur(img, img, cv::Size(), h / 20.0);
        return img;
    }
    // Mean grey difference from templ over the rectangles.
    static double Off(const cv::Mat& img, const cv::Mat& templ, const std::vector<cv::Rect>& rects)
    {
        double sum = 0, n = 0;
        for (const cv::Rect& r : rects) {
            sum += cv::norm(img(r), templ(r), cv::NORM_L1);
            n += r.area();
        }
        return sum / n;
    }
    // A stage as an operator sets one up on a w x h camera: the factory's
    // search margin and rotation range, the templates, defect regions along
    // the edges at the default sensitivity and a positioning region in the
    // middle. Returns the defect regions. Colour templates make a colour
    // camera.
    std::vector<cv::Rect> OperatorStage(int w, int h, const std::vector<cv::Mat>& templates)
    {
        MakeView(w, h, templates.front().channels() == 3);
        para.searchMargin = 200;
        para.searchAngle = 10;
        for (size_t k = 0; k < templates.size(); ++k)
            SetTemplate(0, int(k), templates[k]);
        const std::vector<cv::Rect> regions = EdgeRegions(w, h);
        for (const cv::Rect& r : regions)
            AddRect(0, kAlgDefect, r, 25, 100, 3);
        AddRect(0, kAlgPosition, cv::Rect(w * 3 / 8, h * 3 / 8, w / 4, h / 4), 10, 10, 10);
        return regions;
    }
    // Regions along the frame's edges and corners, as an operator lays them
    // around the mould, well away from a positioning window in the middle.
    static std::vector<cv::Rect> EdgeRegions(int w, int h)
    {
        const int rw = w / 6, rh = h / 6, m = w / 40;
        return {cv::Rect(m, m, rw, rh),
                cv::Rect(w / 2 - rw / 2, m, rw, rh),
                cv::Rect(w - m - rw, m, rw, rh),
                cv::Rect(m, h / 2 - rh / 2, rw, rh),
                cv::Rect(w - m - rw, h / 2 - rh / 2, rw, rh),
                cv::Rect(m, h - m - rh, rw, rh),
                cv::Rect(w / 2 - rw / 2, h - m - rh, rw, rh),
                cv::Rect(w - m - rw, h - m - rh, rw, rh)};
    }
    std::unique_ptr<CammerRecong> Engine()
    {
        return std::make_unique<CammerRecong>(view->savedStore.get(), view.get());
    }
    // A moved frame put back: the four corner regions of the judged picture
    // (`placed`, grey as floats) lie within half a pixel of the clean
    // scene's (`wanted`), and the stage is judged OK.
    void putBackAndJudgedOK(CammerRecong& engine, const cv::Mat& placed, const cv::Mat& wanted,
                            const std::vector<cv::Rect>& regions)
    {
        for (const cv::Rect& r : {regions[0], regions[2], regions[5], regions[7]}) {
            const cv::Point2d off = cv::phaseCorrelate(wanted(r), placed(r));
            QVERIFY2(cv::norm(off) < 0.5, qPrintable(QString("region at (%1, %2) misplaced by (%3, %4) px")
                                                         .arg(r.x)
                                                         .arg(r.y)
                                                         .arg(off.x, 0, 'f', 2)
                                                         .arg(off.y, 0, 'f', 2)));
        }
        engine.Run(0);
        QString values;
        for (int j = 0; j < int(regions.size()); ++j)
            values += QString(" %1").arg(view->regionValue[0][j]);
        QVERIFY2(view->detectOK, qPrintable("region values" + values));
    }

private slots:
    void init()
    {
        oneStageParameters(para);
        gpWPara = &para;
        gpWin = &win;
        win.records.clear();
        win.curStage = 0;
        gisColor = 0;
        gisGrayHue = 0;
        gTempNum = 10;
        queued.clear();
        points.clear();
        rows = 0;
        link = 1;
        engineSinks().allowSend = [this] { return link; };
        engineSinks().queueRegionResult = [this](const param_roi& r) { queued << r; };
        engineSinks().temperaturePoint = [this](int c, const QString& k, QPointF p) { points << Point{c, k, p}; };
        engineSinks().temperatureRow = [this](int, int, const QVector<int>&, const QVector<long>&,
                                               const QVector<double>&) { ++rows; };
        MakeView(640, 480);
    }
    void cleanup()
    {
        engineSinks() = EngineSinks();
        gpWPara = nullptr;
        gpWin = nullptr;
        gisColor = 0;
    }

    // Regions that overlap: each copies its opened picture into the blob
    // image at its whole rectangle, so where a later region overlaps an
    // earlier one the later one's picture stands, its zeros too; the blobs
    // of a region that lies apart stay as they were made.
    void overlappingBlobs()
    {
        cv::Mat frame(480, 640, CV_8UC1, cv::Scalar(128));
        SetTemplate(0, 0, frame);
        AddRect(0, kAlgBlackArea, cv::Rect(100, 100, 200, 150), 50, 5000);
        AddRect(0, kAlgWhiteArea, cv::Rect(150, 100, 200, 150), 200, 5000);
        AddRect(0, kAlgBlackArea, cv::Rect(400, 300, 100, 100), 50, 5000);
        auto engine = Engine();
        frame(cv::Rect(120, 120, 60, 20)).setTo(0);     // dark, across the first two regions' overlap
        frame(cv::Rect(320, 200, 10, 10)).setTo(255);   // white, in the second region alone
        frame(cv::Rect(420, 320, 10, 10)).setTo(0);     // dark, in the third region alone
        SetInspect(frame);
        Mat(view->blobImage).setTo(9);
        engine->Run(0);
        const cv::Mat blob = Mat(view->blobImage);
        QCOMPARE(cv::countNonZero(blob(cv::Rect(120, 120, 30, 20))), 30 * 20);
        QCOMPARE(cv::countNonZero(blob(cv::Rect(150, 100, 200, 150))), 10 * 10);
        QCOMPARE(cv::countNonZero(blob(cv::Rect(320, 200, 10, 10))), 10 * 10);
        QCOMPARE(cv::countNonZero(blob(cv::Rect(420, 320, 10, 10))), 10 * 10);
        QCOMPARE(cv::countNonZero(blob), 30 * 20 + 2 * 10 * 10);
        // The first region measured the whole square all the same.
        QCOMPARE(view->regionValue[0][0], 59 * 19);

        // Judged again on a clean frame, every blob goes.
        frame.setTo(128);
        SetInspect(frame);
        engine->Run(0);
        QCOMPARE(cv::countNonZero(Mat(view->blobImage)), 0);
    }

    // A dark 20x20 square in a black-area region: the contour area of a filled
    // 20x20 square is 19 x 19, NG, with its box and its region result.
    void blackAreaSquare()
    {
        cv::Mat frame(480, 640, CV_8UC1, cv::Scalar(128));
        SetTemplate(0, 0, frame);
        const int j = AddRect(0, kAlgBlackArea, cv::Rect(100, 100, 200, 150), 50, 300);
        auto engine = Engine();
        frame(cv::Rect(150, 120, 20, 20)).setTo(0);
        SetInspect(frame);
        engine->Run(0);
        QVERIFY(!view->detectOK);
        QVERIFY(!view->regionOK[0][j]);
        QCOMPARE(view->regionValue[0][j], 361);
        QCOMPARE(view->defectBoxes[0][j][0][0], 1);
        QCOMPARE(view->defectBoxes[0][j][1][0], 150);
        QCOMPARE(view->defectBoxes[0][j][1][1], 120);
        QCOMPARE(view->defectBoxes[0][j][1][2], 170);
        QCOMPARE(view->defectBoxes[0][j][1][3], 140);
        QCOMPARE(queued.size(), 1);
        const param_roi& r = queued[0];
        QCOMPARE((QVector<int>{r.camera, r.detect, r.roiId, r.algorithmType, r.algorithmResult, r.algorithmPremin,
                               r.algorithmPremax, r.stillOk}),
                 (QVector<int>{0, 0, j, 4, 361, 0, 300, 0}));
        QCOMPARE(cv::countNonZero(Mat(view->blobImage)), 400);

        frame.setTo(128);
        SetInspect(frame);
        engine->Run(0);
        QVERIFY(view->detectOK);
        QCOMPARE(view->regionValue[0][j], 0);
        QCOMPARE(queued.last().stillOk, 1);
        QVERIFY(win.records.isEmpty());
    }

    // A defect pasted into a live frame is NG against noisy templates; the
    // same frame without it is OK.
    void defectAgainstNoisyTemplates()
    {
        cv::Mat plate;
        synth::Scene(640, 480, 11).convertTo(plate, CV_8U, 0.55, 80);
        for (int k = 0; k < 3; ++k)
            SetTemplate(0, k, synth::Noisy(plate, 3.0, 100 + k));
        const int j = AddRect(0, kAlgDefect, cv::Rect(200, 150, 160, 120), 25, 100, 1);
        auto engine = Engine();
        QVERIFY(engine->grayMatch[0][j].IsValid());
        QCOMPARE(engine->grayMatch[0][j].SampleCount(), 3);

        cv::Mat live = synth::Noisy(plate, 3.0, 555);
        SetInspect(live);
        engine->Run(0);
        QVERIFY(view->detectOK);
        QCOMPARE(view->regionValue[0][j], 0);

        live(cv::Rect(250, 180, 20, 20)).setTo(0);
        SetInspect(live);
        engine->Run(0);
        QVERIFY(!view->detectOK);
        QCOMPARE(view->regionValue[0][j], 361);

        // NG templates: the verdict turns round (value below the limit is NG).
        para.isDefectInvert = 1;
        engine->Run(0);
        QVERIFY(view->detectOK);
    }

    void objectAcrossRegions_data()
    {
        QTest::addColumn<int>("diameter");
        QTest::addColumn<int>("alarmArea");
        QTest::addColumn<bool>("across");   // centred on the right region's left edge; else wholly inside it
        QTest::addColumn<bool>("ng");
        QTest::newRow("32 px, half inside") << 32 << 100 << true << true;
        QTest::newRow("16 px, half inside: under the alarm area") << 16 << 100 << true << false;
        QTest::newRow("16 px, half inside, alarm area 50") << 16 << 50 << true << true;
        QTest::newRow("16 px, wholly inside") << 16 << 100 << false << true;
        QTest::newRow("10 px, wholly inside: under the alarm area") << 10 << 100 << false << false;
    }
    // An object lying across two regions laid 4 px apart, as the set-up
    // tool's grid lays them, is measured in each by the part of it that lies
    // there, as a whole object would be: its border within a region is no
    // reason to lose it. Whether that part alarms is the operator's alarm
    // area.
    void objectAcrossRegions()
    {
        QFETCH(int, diameter);
        QFETCH(int, alarmArea);
        QFETCH(bool, across);
        QFETCH(bool, ng);
        para.defectKernel = 3;
        para.defectArea = alarmArea;
        cv::Mat plate;
        synth::Scene(640, 480, 11).convertTo(plate, CV_8U, 0.55, 80);
        for (int k = 0; k < 3; ++k)
            SetTemplate(0, k, synth::Noisy(plate, 3.0, 100 + k));
        const cv::Rect left(100, 150, 200, 160), right(304, 150, 200, 160);
        const int l = AddRect(0, kAlgDefect, left, 25);
        const int r = AddRect(0, kAlgDefect, right, 25);
        auto engine = Engine();

        cv::Mat disc = cv::Mat::zeros(plate.size(), CV_32F);
        const cv::Point centre(across ? right.x : right.x + 60, 230);
        cv::circle(disc, centre * 16, diameter * 8, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA, 4);
        cv::Mat live;
        plate.convertTo(live, CV_32F);
        live -= disc * 50.0;
        live.convertTo(live, CV_8U);
        SetInspect(synth::Noisy(live, 3.0, 555));
        engine->Run(0);
        QCOMPARE(!view->detectOK, ng);
        // Each region's value: the contour area of its part of the disc, a
        // little below the part's pixel count (the contour runs through the
        // rim pixels' centres); NG where that is above the alarm area.
        for (const auto& [j, rect] : {std::pair<int, cv::Rect>(l, left), std::pair<int, cv::Rect>(r, right)}) {
            const int pixels = cv::countNonZero(disc(rect) > 0.5);
            const int value = view->regionValue[0][j];
            QVERIFY2(value >= pixels * 0.6 && value <= pixels,
                     qPrintable(QString("region %1: value %2 for %3 object pixels").arg(j).arg(value).arg(pixels)));
            QCOMPARE(!view->regionOK[0][j], value > alarmArea);
        }
    }

    void thresholdAlgorithms_data()
    {
        QTest::addColumn<int>("alg");
        QTest::addColumn<int>("p1");
        QTest::addColumn<int>("p2");
        QTest::addColumn<int>("p3");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("ok");
        // The frame holds a 20x20 patch of each grey 30, 60, 150 and 230 on 255.
        QTest::newRow("spot 0x3200 = grey 0..50") << int(kAlgSpot) << 300 << 400 << 0x3200 << 361 << true;
        QTest::newRow("spot bytes 200,100 = grey 100..200") << int(kAlgSpot) << 0 << 300 << (200 | 100 << 8) << 361
                                                           << false;
        QTest::newRow("black area 300 = grey 0..44") << int(kAlgBlackArea) << 300 << 400 << 0 << 361 << true;
        QTest::newRow("black area 70") << int(kAlgBlackArea) << 70 << 500 << 0 << 722 << false;
        // Outer contours only: the dark patches inside a white region are not holes.
        QTest::newRow("white area 200") << int(kAlgWhiteArea) << 200 << 0 << 0 << 39601 << false;
    }
    // Grey bands per algorithm, read from the parameter bytes as the editor stores them.
    void thresholdAlgorithms()
    {
        QFETCH(int, alg);
        QFETCH(int, p1);
        QFETCH(int, p2);
        QFETCH(int, p3);
        QFETCH(int, value);
        QFETCH(bool, ok);
        cv::Mat frame(480, 640, CV_8UC1, cv::Scalar(255));
        SetTemplate(0, 0, frame);
        const int greys[] = {30, 60, 150, 230};
        for (int i = 0; i < 4; ++i)
            frame(cv::Rect(110 + 40 * i, 110, 20, 20)).setTo(greys[i]);
        const int j = AddRect(0, alg, cv::Rect(100, 100, 200, 200), p1, p2, p3);
        auto engine = Engine();
        SetInspect(frame);
        engine->Run(0);
        QCOMPARE(view->regionValue[0][j], value);
        QCOMPARE(view->detectOK, ok);
    }

    // The white-number count is judged uncapped; only the stored boxes stop at
    // 99. The slider preview shows the same count.
    void whiteNumberUncapped()
    {
        cv::Mat frame(480, 640, CV_8UC1, cv::Scalar(0));
        for (int i = 0; i < 150; ++i)
            cv::circle(frame, cv::Point(20 + (i % 15) * 40, 20 + (i / 15) * 40), 4, cv::Scalar(255), cv::FILLED);
        SetTemplate(0, 0, frame);
        const int j = AddRect(0, kAlgWhiteNumber, cv::Rect(0, 0, 640, 440), 128, 100, 1);
        auto engine = Engine();
        SetInspect(frame);
        engine->Run(0);
        QCOMPARE(view->regionValue[0][j], 150);
        QCOMPARE(view->defectBoxes[0][j][0][0], 99);
        QVERIFY(!view->detectOK);
        QCOMPARE(queued.last().algorithmResult, 150);

        view->regionValue[0][j] = -1;
        engine->RunTest(0, j);
        QCOMPARE(view->regionValue[0][j], 150);
        QCOMPARE(view->updates, 1);
        QVERIFY(view->showBlobs);
    }

    // A thermal reading with compensation -6 (byte 250), limits 20..65 with
    // the reflection in byte 1 of the second parameter.
    void temperature()
    {
        SetTemplate(0, 0, cv::Mat(480, 640, CV_8UC1, cv::Scalar(0)));
        for (int i = 0; i < 3; ++i)
            AddRect(0, kAlgSpot, cv::Rect(10 + 20 * i, 10, 10, 10), 0, 100, 0x0A00);
        const int j = AddRect(0, kAlgTemperature, cv::Rect(100, 100, 50, 50), 20, 5185, 250 << 8 | 95);
        view->readings[{0, 3}] = 3700;
        auto engine = Engine();
        SetInspect(cv::Mat(480, 640, CV_8UC1, cv::Scalar(0)));
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        engine->Run(0);
        QVERIFY(view->detectOK);
        QCOMPARE(view->regionValue[0][j], 3100);
        const param_roi& r = queued.last();
        QCOMPARE((QVector<int>{r.camera, r.detect, r.roiId, r.algorithmType, r.algorithmResult, r.algorithmPremin,
                               r.algorithmPremax, r.stillOk}),
                 (QVector<int>{0, 0, 3, 9, 3100, 20, 65, 1}));
        QCOMPARE(points.size(), 1);
        QCOMPARE(points[0].key, QString("D0_T3"));
        QCOMPARE(points[0].point.y(), 31.0);
        QVERIFY(points[0].point.x() >= double(before));
        QCOMPARE(rows, 1);

        // 66 degrees after compensation is above the limit.
        view->readings[{0, 3}] = 7200;
        engine->Run(0);
        QVERIFY(!view->detectOK);
        QCOMPARE(queued.last().stillOk, 0);

        // No reading: a region error, and nothing enters the history.
        view->readings.clear();
        points.clear();
        rows = 0;
        engine->Run(0);
        QVERIFY(!view->detectOK);
        QVERIFY(!view->regionOK[0][j]);
        QCOMPARE(win.records.last(), QString("REG RUN ERROR = 0, 0, -6"));
        QVERIFY(points.isEmpty());
        QCOMPARE(rows, 0);

        // A camera outside the history families still judges, but records no history.
        view->readings[{0, 3}] = 3700;
        view->typeId = "mindvision_IID";
        engine->Run(0);
        QVERIFY(view->detectOK);
        QVERIFY(points.isEmpty());
    }

    void regionErrors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("empty mask") << 0 << -1;
        QTest::newRow("stage not trained") << 1 << -2;
        QTest::newRow("empty rectangle") << 2 << -3;
        QTest::newRow("mask does not fit") << 3 << -4;
        QTest::newRow("defect model untrained") << 4 << -5;
        QTest::newRow("similarity model untrained") << 5 << -5;
        QTest::newRow("unknown algorithm") << 6 << -8;
        QTest::newRow("mask without a pixel") << 7 << -1;
    }
    // A region that cannot be judged is NG with a record, on camera 0 stage 1,
    // and the other regions are still judged.
    void regionErrors()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        para.isDetectUsed[1] = 1;
        const cv::Mat grey(480, 640, CV_8UC1, cv::Scalar(128));
        if (kind != 4 && kind != 5)
            SetTemplate(1, 0, grey);
        const int good = AddRect(1, kAlgBlackArea, cv::Rect(10, 10, 50, 50), 50, 300);
        const int alg = kind == 4 ? kAlgDefect : kind == 5 ? kAlgSimilarity : kind == 6 ? 11 : kAlgWhiteArea;
        const int j = AddRect(1, alg, cv::Rect(100, 100, 60, 60), 200, 300);
        if (kind == 0)
            view->roiMask[1][j].release();
        if (kind == 2)
            view->savedStore->roiRect[1][j].imageRect = QRect(700, 10, 30, 30);
        if (kind == 3)
            view->roiMask[1][j] = cv::Mat(30, 30, CV_8UC1, cv::Scalar(255));
        auto engine = Engine();
        // Emptied after training (training leaves out a region that encloses
        // nothing already, see regionsEnclosingNothing).
        if (kind == 7)
            view->roiMask[1][j] = cv::Mat::zeros(60, 60, CV_8UC1);
        if (kind == 1)
            engine->validMask[1].release();
        SetInspect(grey);
        engine->Run(1);
        QVERIFY(!view->detectOK);
        QVERIFY(!view->regionOK[1][j]);
        const QString record = QString("REG RUN ERROR = 0, 1, %1").arg(code);
        // An untrained stage fails every region; otherwise only the broken one.
        const QStringList expected = kind == 1 ? QStringList{record, record} : QStringList{record};
        QCOMPARE(win.records, expected);
        QCOMPARE(queued.size(), kind == 1 ? 0 : 1);
        if (kind != 1) {
            QCOMPARE(queued[0].roiId, good);
            QVERIFY(view->regionOK[1][good]);
        }
    }

    void maskWithOnePixel_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("judged");
        const QRect inside(100, 100, 60, 60), overEdge(600, 100, 60, 60);   // 40 px wide within the picture
        QTest::newRow("first pixel") << inside << QPoint(0, 0) << true;
        QTest::newRow("last of the first row") << inside << QPoint(59, 0) << true;
        QTest::newRow("first of the last row") << inside << QPoint(0, 59) << true;
        QTest::newRow("last pixel") << inside << QPoint(59, 59) << true;
        QTest::newRow("over the edge, last pixel within") << overEdge << QPoint(39, 59) << true;
        QTest::newRow("over the edge, first pixel beyond") << overEdge << QPoint(40, 0) << false;
        QTest::newRow("over the edge, last pixel beyond") << overEdge << QPoint(59, 59) << false;
    }
    // A mask with a single pixel in the picture is judged, wherever in the
    // mask the pixel lies; one whose only pixel lies beyond the picture's
    // edge is a mask without a pixel, though its rows hold one.
    void maskWithOnePixel()
    {
        QFETCH(QRect, rect);
        QFETCH(QPoint, pixel);
        QFETCH(bool, judged);
        para.isDetectUsed[1] = 1;
        const cv::Mat grey(480, 640, CV_8UC1, cv::Scalar(128));
        SetTemplate(1, 0, grey);
        const int j = AddRect(1, kAlgWhiteArea, cv::Rect(100, 100, 60, 60), 200, 300);
        auto engine = Engine();
        // Placed and masked after training, as regionErrors empties a mask.
        view->savedStore->roiRect[1][j].imageRect = rect;
        cv::Mat mask = cv::Mat::zeros(60, 60, CV_8UC1);
        mask.at<uchar>(pixel.y(), pixel.x()) = 255;
        view->roiMask[1][j] = mask;
        SetInspect(grey);
        engine->Run(1);
        QCOMPARE(view->regionOK[1][j], judged);
        QCOMPARE(view->detectOK, judged);
        QCOMPARE(win.records, judged ? QStringList() : QStringList{"REG RUN ERROR = 0, 1, -1"});
    }

    void stageWithoutJudgingRegion_data()
    {
        QTest::addColumn<QList<int>>("algorithms");
        QTest::addColumn<bool>("ok");
        QTest::newRow("no region") << QList<int>{} << false;
        QTest::newRow("ignore area") << QList<int>{kAlgIgnore} << false;
        QTest::newRow("positioning") << QList<int>{kAlgPosition} << false;
        QTest::newRow("alignment") << QList<int>{kAlgAlignment} << false;
        QTest::newRow("unused id 8") << QList<int>{kAlgNone} << false;
        QTest::newRow("ignore, positioning, 8, alignment")
            << QList<int>{kAlgIgnore, kAlgPosition, kAlgNone, kAlgAlignment} << false;
        QTest::newRow("ignore and a clean black area") << QList<int>{kAlgIgnore, kAlgBlackArea} << true;
    }
    // A clean frame of a stage that has nothing judging it is NG, not OK: the
    // frame has not been looked at. No record (the window warns per cycle).
    void stageWithoutJudgingRegion()
    {
        QFETCH(QList<int>, algorithms);
        QFETCH(bool, ok);
        const cv::Mat grey(480, 640, CV_8UC1, cv::Scalar(128));
        SetTemplate(0, 0, grey);
        int x = 10;
        for (int alg : algorithms) {
            AddRect(0, alg, cv::Rect(x, 10, 60, 60), 50, 300);
            x += 100;
        }
        QCOMPARE(CammerRecong::HasJudgingRegion(*view->savedStore, 0), ok);
        auto engine = Engine();
        SetInspect(grey);
        engine->Run(0);
        QCOMPARE(view->detectOK, ok);
        QVERIFY(win.records.isEmpty());
        QCOMPARE(queued.size(), ok ? 1 : 0);
    }

    void regionsEnclosingNothing_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("withGoodRegion");
        QTest::addColumn<QString>("why");
        const QString ring = "a ring without width", polygon = "a polygon of 2 points";
        const QString mask = "a mask without a pixel in the picture";
        QTest::newRow("ring without width, beside a good region") << 0 << true << ring;
        QTest::newRow("ring without width, alone") << 0 << false << ring;
        QTest::newRow("polygon of 2 points, beside a good region") << 1 << true << polygon;
        QTest::newRow("polygon of 2 points, alone") << 1 << false << polygon;
        QTest::newRow("polygon of 1 point, alone") << 2 << false << QString("a polygon of 1 points");
        QTest::newRow("rectangle with an all-0 mask, beside a good region") << 3 << true << mask;
    }
    // A judging region that encloses nothing when the stage is trained is left
    // out with a warning naming camera, stage and region: no record, no
    // result. The stage is judged on its other regions, and is NG when none
    // is left. Made whole again, the region is judged without retraining.
    void regionsEnclosingNothing()
    {
        QFETCH(int, shape);
        QFETCH(bool, withGoodRegion);
        QFETCH(QString, why);
        cv::Mat frame(480, 640, CV_8UC1, cv::Scalar(128));
        SetTemplate(0, 0, frame);
        if (withGoodRegion)
            AddRect(0, kAlgBlackArea, cv::Rect(10, 10, 50, 50), 50, 300);
        const int j = AddRect(0, kAlgBlackArea, cv::Rect(200, 200, 60, 60), 50, 10);
        CammerSingleton& s = *view->savedStore;
        if (shape == 0) {
            s.roiShape[0][j] = kShapeCircle;
            Circle& c = s.roiCircle[0][j];
            c.imageCenterX = c.imageCenterY = 230;
            c.imageRadius = c.imageInnerRadius = 30;
            c.imageRect = QRect(200, 200, 60, 60);
        } else if (shape == 1 || shape == 2) {
            s.roiShape[0][j] = kShapePolygon;
            RePolygon& p = s.roiPolygon[0][j];
            p.pointNum = shape == 1 ? 2 : 1;
            p.imagePoints[0] = QPoint(200, 200);
            p.imagePoints[1] = QPoint(259, 259);
            p.imageRect = shape == 1 ? QRect(200, 200, 60, 60) : QRect();
        }
        view->roiMask[0][j] = shape == 3 ? cv::Mat::zeros(60, 60, CV_8UC1) : s.RegionMask(0, j);
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QString("camera 0 stage 0 region %1: %2 encloses nothing; left out of judging")
                                            .arg(j)
                                            .arg(why)));
        auto engine = Engine();
        QCOMPARE(engine->JudgesStage(0), withGoodRegion);

        frame(cv::Rect(220, 220, 20, 20)).setTo(0); // would be NG in the region drawn
        SetInspect(frame);
        engine->Run(0);
        QCOMPARE(view->detectOK, withGoodRegion);
        QVERIFY(view->regionOK[0][j]);
        QCOMPARE(view->regionValue[0][j], 0);
        QVERIFY(win.records.isEmpty());
        QCOMPARE(queued.size(), withGoodRegion ? 1 : 0);
        if (withGoodRegion)
            QVERIFY(queued[0].roiId != j);

        // The region drawn again as a rectangle: judged at once.
        s.roiShape[0][j] = kShapeRect;
        view->roiMask[0][j] = s.RegionMask(0, j);
        QVERIFY(engine->JudgesStage(0));
        engine->Run(0);
        QVERIFY(!view->detectOK);
        QVERIFY(!view->regionOK[0][j]);
        QCOMPARE(view->regionValue[0][j], 361);
    }

    // A region reaching past the frame is judged on its part inside it.
    void regionClipped()
    {
        cv::Mat frame(480, 640, CV_8UC1, cv::Scalar(128));
        SetTemplate(0, 0, frame);
        const int j = AddRect(0, kAlgBlackArea, cv::Rect(600, 440, 100, 100), 50, 1000);
        view->savedStore->roiRect[0][j].imageRect = QRect(600, 440, 100, 100);
        view->roiMask[0][j] = cv::Mat(100, 100, CV_8UC1, cv::Scalar(255));
        auto engine = Engine();
        frame(cv::Rect(620, 450, 20, 20)).setTo(0);
        SetInspect(frame);
        engine->Run(0);
        QVERIFY(win.records.isEmpty());
        QCOMPARE(view->regionValue[0][j], 361);
    }

    // Region results go out only while the link is ready, in region order;
    // ignore, positioning and alignment regions are not judged.
    void regionResultQueue_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("expected");
        QTest::newRow("ready") << 1 << 5;
        QTest::newRow("relay down") << -2 << 0;
    }
    void regionResultQueue()
    {
        QFETCH(int, state);
        QFETCH(int, expected);
        link = state;
        SetTemplate(0, 0, cv::Mat(480, 640, CV_8UC1, cv::Scalar(128)));
        for (int i = 0; i < 5; ++i) {
            AddRect(0, kAlgWhiteArea, cv::Rect(10 + 60 * i, 10, 50, 50), 200, 10);
            AddRect(0, i == 4 ? kAlgAlignment : kAlgIgnore + i % 2, cv::Rect(10 + 60 * i, 300, 20, 20));
        }
        auto engine = Engine();
        SetInspect(cv::Mat(480, 640, CV_8UC1, cv::Scalar(128)));
        engine->Run(0);
        QCOMPARE(queued.size(), expected);
        for (int i = 0; i < queued.size(); ++i)
            QCOMPARE(queued[i].roiId, 2 * i);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(view->regionValue[0][2 * i + 1], 0);
        QVERIFY(view->detectOK);
    }

    // Ignore areas add to the painted ignore points: the corners of a circle's
    // square that the operator painted stay ignored.
    void ignoreAreaAddsToPaintedPoints()
    {
        QVERIFY(view->takeIgnoreSlot(0));
        cv::Mat painted = Mat(view->ignoreImage[0]);
        painted(cv::Rect(100, 100, 10, 10)).setTo(255);
        CammerSingleton& s = *view->savedStore;
        const int j = s.roiNum[0]++;
        s.roiFunc[0][j] = kAlgIgnore;
        s.roiShape[0][j] = kShapeCircle;
        Circle& c = s.roiCircle[0][j];
        c.imageCenterX = 150;
        c.imageCenterY = 150;
        c.imageRadius = 50;
        c.imageInnerRadius = 0;
        c.imageRect = QRect(100, 100, 100, 100);
        view->roiMask[0][j] = s.RegionMask(0, j);
        auto engine = Engine();
        const cv::Mat& valid = engine->validMask[0];
        QCOMPARE(int(valid.at<uchar>(150, 150)), 0);    // inside the circle
        QCOMPARE(int(valid.at<uchar>(102, 102)), 0);    // painted corner
        QCOMPARE(int(valid.at<uchar>(197, 197)), 255);  // unpainted corner
        QCOMPARE(int(valid.at<uchar>(300, 300)), 255);
    }

    // Templates from the valid slots only, up to the template count; the
    // brightness reference comes from them whatever the regions.
    void trainingSlots()
    {
        const cv::Mat a = synth::Scene(640, 480, 2), b = synth::Scene(640, 480, 3);
        a.copyTo(Slot(0, 2));
        b.copyTo(Slot(0, 7));
        view->templateValid[0][2] = view->templateValid[0][7] = 1;
        view->templateCount[0] = 2;
        const int j = AddRect(0, kAlgDefect, cv::Rect(10, 10, 60, 60), 25, 100, 1);
        AddRect(0, kAlgBlackArea, cv::Rect(100, 10, 60, 60), 50, 100);
        auto engine = Engine();
        QCOMPARE(engine->grayMatch[0][j].SampleCount(), 2);
        QCOMPARE(engine->tempNorm[0], cv::norm(b, cv::NORM_L2));

        // Only spot-like regions: the reference is still measured.
        view->savedStore->roiFunc[0][j] = kAlgWhiteArea;
        engine->tempNorm[0] = 0;
        engine->VarTrain(0);
        QCOMPARE(engine->tempNorm[0], cv::norm(b, cv::NORM_L2));
    }

    void badTemplates_data()
    {
        QTest::addColumn<QStringList>("kinds"); // per slot: good, dark, bright, placeholder
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("defectFound");
        QTest::newRow("three good") << QStringList{"good", "good", "good"} << 3 << QString() << true;
        QTest::newRow("a dark one among four") << QStringList{"good", "good", "good", "dark"} << 3
                                              << "template 3 differs from the others" << true;
        QTest::newRow("a bright one among three") << QStringList{"good", "bright", "good"} << 2
                                                 << "template 1 differs from the others" << true;
        QTest::newRow("placeholder beside a real one") << QStringList{"placeholder", "good"} << 1
                                                      << "template 0 is the placeholder" << true;
        QTest::newRow("placeholder alone") << QStringList{"placeholder"} << 1 << QString() << false;
    }
    // A template that differs grossly from the others, or the placeholder of
    // a missing template beside real ones, is left out of training with a
    // warning: it would widen the defect envelope until a pasted defect reads 0.
    void badTemplates()
    {
        QFETCH(QStringList, kinds);
        QFETCH(int, samples);
        QFETCH(QString, warning);
        QFETCH(bool, defectFound);
        cv::Mat plate;
        synth::Scene(640, 480, 11).convertTo(plate, CV_8U, 0.55, 80);
        for (int k = 0; k < kinds.size(); ++k) {
            const cv::Mat good = synth::Noisy(plate, 3.0, 100 + k);
            if (kinds[k] == "placeholder") {
                FillTemplatePlaceholder(Slot(0, k).data, 640, 480, false);
                SetTemplate(0, k, Slot(0, k).clone());
            } else {
                const double gain = kinds[k] == "dark" ? 0.5 : kinds[k] == "bright" ? 1.6 : 1.0;
                cv::Mat t;
                good.convertTo(t, CV_8U, gain);
                SetTemplate(0, k, t);
            }
        }
        const int j = AddRect(0, kAlgDefect, cv::Rect(200, 150, 160, 120), 25, 100, 1);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("camera 0 stage 0: " + warning));
        auto engine = Engine();
        QVERIFY(engine->grayMatch[0][j].IsValid());
        QCOMPARE(engine->grayMatch[0][j].SampleCount(), samples);

        // A defect 45 grey levels darker than the plate.
        cv::Mat live = synth::Noisy(plate, 3.0, 555);
        cv::Mat spot = live(cv::Rect(250, 180, 20, 20));
        spot -= cv::Scalar(45);
        SetInspect(live);
        engine->Run(0);
        if (defectFound) {
            QVERIFY(!view->detectOK);
            QVERIFY(view->regionValue[0][j] > 300);
        }
    }

    // Brightness matching scales the frame to the templates' norm, and is
    // skipped while no reference exists.
    void brightnessReference()
    {
        para.isMatchBright = 1;
        const cv::Mat dim(480, 640, CV_8UC1, cv::Scalar(60));
        const int j = AddRect(0, kAlgBlackArea, cv::Rect(0, 0, 100, 100), 80, 100);
        // No template: nothing to match, the frame is judged as it is.
        auto engine = Engine();
        QCOMPARE(engine->tempNorm[0], 0.0);
        SetInspect(dim);
        engine->Run(0);
        QVERIFY(!view->detectOK);
        QVERIFY(view->regionValue[0][j] > 9000);
        // With a template of grey 120 the dim frame is brought to 120.
        SetTemplate(0, 0, cv::Mat(480, 640, CV_8UC1, cv::Scalar(120)));
        engine->VarTrain(0);
        engine->Run(0);
        QVERIFY(view->detectOK);
        QCOMPARE(view->regionValue[0][j], 0);
    }

    void positioningToAFraction_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("shift");
        QTest::newRow("moved by whole pixels") << 0.0 << QPointF(9, -6);
        QTest::newRow("moved by fractions") << 0.0 << QPointF(4.5, -2.5);
        QTest::newRow("turned 0.3 degrees and moved") << 0.3 << QPointF(3.5, 2.0);
        QTest::newRow("turned 1.1 degrees") << -1.1 << QPointF(0, 0);
    }
    // With the turn searched, the pattern is found in whole pixels and in
    // angle steps that move the frame's corners by pixels; the patches of the
    // pattern place it to a fraction of a pixel, so the whole frame lies on
    // the template again, out to its corners.
    void positioningToAFraction()
    {
        QFETCH(double, angle);
        QFETCH(QPointF, shift);
        MakeView(1280, 1024);
        para.searchAngle = 10;
        const cv::Mat templ = synth::Scene(1280, 1024, 5);
        SetTemplate(0, 0, templ);
        AddRect(0, kAlgPosition, cv::Rect(500, 400, 240, 200), 0, 0, 60);
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(620, 500), angle, 1.0);
        m.at<double>(0, 2) += shift.x();
        m.at<double>(1, 2) += shift.y();
        cv::Mat moved, ideal;
        cv::warpAffine(templ, moved, m, templ.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        moved.copyTo(Mat(view->alignedImage));
        // The best a warp can do: the exact inverse, blurred by interpolating twice.
        cv::warpAffine(moved, ideal, m, templ.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        for (const cv::Rect& corner : {cv::Rect(60, 60, 120, 120), cv::Rect(1100, 60, 120, 120),
                                       cv::Rect(60, 844, 120, 120), cv::Rect(1100, 844, 120, 120)}) {
            const double off = cv::norm(Mat(view->inspectImage)(corner), templ(corner), cv::NORM_L1) / corner.area();
            const double best = cv::norm(ideal(corner), templ(corner), cv::NORM_L1) / corner.area();
            QVERIFY2(off < best + 2.5, qPrintable(QString("mean grey difference %1 (the exact inverse: %2) at (%3, %4)")
                                                      .arg(off)
                                                      .arg(best)
                                                      .arg(corner.x)
                                                      .arg(corner.y)));
        }
    }

    void positioningBlurred_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<double>("blur");    // sigma of the defocus, 0: sharp
        QTest::newRow("sharp, moved by fractions") << 0.0 << QPointF(4.5, -2.5) << 0.0;
        QTest::newRow("blurred 1.5, moved by fractions") << 0.0 << QPointF(4.5, -2.5) << 1.5;
        QTest::newRow("blurred 2.5, moved by whole pixels") << 0.0 << QPointF(3, -2) << 2.5;
        QTest::newRow("blurred 2.5, moved by fractions") << 0.0 << QPointF(-3.5, 1.5) << 2.5;
        QTest::newRow("sharp, turned 0.3 degrees") << 0.3 << QPointF(3.5, 2.0) << 0.0;
        QTest::newRow("blurred 1.5, turned 0.3 degrees") << -0.3 << QPointF(2.0, -1.5) << 1.5;
    }
    // A defocused or noisy frame flattens the peaks of the positioning
    // patches; a turn fitted to their errors misplaces the frame's corners by
    // pixels. A frame only moved is not turned, and a real small turn is still
    // followed: each corner of the positioned frame lies on the template's
    // (defocused alike) to half a pixel.
    void positioningBlurred()
    {
        QFETCH(double, angle);
        QFETCH(QPointF, shift);
        QFETCH(double, blur);
        MakeView(1280, 1024);
        para.searchAngle = 10;
        const cv::Mat templ = synth::Scene(1280, 1024, 5, 500);   // sparse: few patches, as on bare steel
        SetTemplate(0, 0, templ);
        AddRect(0, kAlgPosition, cv::Rect(500, 400, 240, 200), 0, 0, 60);
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        cv::Mat seen = templ.clone();
        if (blur > 0)
            cv::GaussianBlur(templ, seen, cv::Size(), blur);
        cv::Mat moved = synth::Turned(seen, cv::Point2f(620, 500), angle, cv::Point2f(float(shift.x()), float(shift.y())));
        synth::Noisy(moved, 2.0, 7).copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        cv::Mat placed, wanted;
        Mat(view->inspectImage).convertTo(placed, CV_32F);
        seen.convertTo(wanted, CV_32F);
        for (const cv::Rect& corner : {cv::Rect(40, 40, 128, 128), cv::Rect(1112, 40, 128, 128),
                                       cv::Rect(40, 856, 128, 128), cv::Rect(1112, 856, 128, 128)}) {
            const cv::Point2d off = cv::phaseCorrelate(wanted(corner), placed(corner));
            QVERIFY2(cv::norm(off) < 0.5, qPrintable(QString("corner (%1, %2) misplaced by (%3, %4) px")
                                                          .arg(corner.x)
                                                          .arg(corner.y)
                                                          .arg(off.x, 0, 'f', 2)
                                                          .arg(off.y, 0, 'f', 2)));
        }
    }

    // A noisy frame can fool the coarse search by a fraction of a degree. The
    // fine map then takes the patches' shift without that turn, where the
    // patches tell no turn of their own: the frame's corners land on the
    // template's.
    void positioningFalseCoarseTurn_data()
    {
        QTest::addColumn<double>("noise");
        QTest::newRow("noise 2") << 2.0;
        QTest::newRow("noise 8") << 8.0;
    }
    void positioningFalseCoarseTurn()
    {
        QFETCH(double, noise);
        const cv::Mat templ = synth::Scene(1280, 1024, 5, 500);
        cv::Mat area = cv::Mat::zeros(templ.size(), CV_8UC1);
        area(cv::Rect(500, 400, 240, 200)).setTo(255);
        PatchRefiner fine;
        fine.Choose(templ, area);
        QVERIFY(fine.chosen() >= PatchRefiner::kMinPatches);
        const cv::Mat frame = synth::Noisy(synth::Turned(templ, cv::Point2f(620, 500), 0.0, cv::Point2f(3, -2)), noise, 11);
        // The coarse pose: moved back, and turned 0.2 degrees about the pattern.
        cv::Mat pose = (cv::Mat_<double>(3, 3) << 1, 0, -3, 0, 1, 2, 0, 0, 1);
        cv::Mat turn = cv::Mat::eye(3, 3, CV_64F);
        cv::getRotationMatrix2D(cv::Point2f(620, 500), 0.2, 1.0).copyTo(turn.rowRange(0, 2));
        pose = turn * pose;
        const cv::Mat m = fine.Refine(frame, pose, true);
        QVERIFY(fine.found() >= PatchRefiner::kMinPatches);
        const std::vector<cv::Point2f> corners = {{0, 0}, {1280, 0}, {1280, 1024}, {0, 1024}};
        std::vector<cv::Point2f> seen, placed;
        for (const cv::Point2f& c : corners)
            seen.push_back(c + cv::Point2f(3, -2));
        cv::perspectiveTransform(seen, placed, m);
        for (size_t i = 0; i < corners.size(); ++i)
            QVERIFY2(cv::norm(placed[i] - corners[i]) < 0.5,
                     qPrintable(QString("corner %1 misplaced by %2 px").arg(i).arg(cv::norm(placed[i] - corners[i]))));
    }

    // A defocused frame that moved is positioned and judged OK against sharp
    // templates; a thin dark bar in it is still found.
    void positioningBlurredJudged()
    {
        MakeView(1280, 1024);
        para.searchAngle = 10;
        const cv::Mat templ = synth::Scene(1280, 1024, 5, 500);
        for (int k = 0; k < 3; ++k)
            SetTemplate(0, k, synth::Noisy(templ, 2.0, 30 + k));
        AddRect(0, kAlgPosition, cv::Rect(500, 400, 240, 200), 0, 0, 60);
        std::vector<int> defects;
        for (const cv::Rect& r : {cv::Rect(40, 40, 200, 160), cv::Rect(1040, 40, 200, 160), cv::Rect(40, 824, 200, 160),
                                  cv::Rect(1040, 824, 200, 160)})
            defects.push_back(AddRect(0, kAlgDefect, r, 25, 100, 1));
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        cv::Mat seen;
        cv::GaussianBlur(templ, seen, cv::Size(), 2.0);
        cv::Mat live = synth::Noisy(synth::Turned(seen, cv::Point2f(620, 500), 0.0, cv::Point2f(4.5, -2.5)), 2.0, 7);
        live.copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        engine->Run(0);
        QString values;
        for (int j : defects)
            values += QString(" %1").arg(view->regionValue[0][j]);
        QVERIFY2(view->detectOK, qPrintable("region values" + values));

        // A bar 6 px wide, 50 levels darker than around it, in the last region.
        cv::Mat bar = cv::Mat::zeros(live.size(), CV_8UC1);
        cv::line(bar, cv::Point(1100, 870), cv::Point(1180, 930), cv::Scalar(255), 6);
        cv::subtract(live, cv::Scalar(50), live, bar);
        live.copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        engine->Run(0);
        QVERIFY(!view->detectOK);
        QVERIFY(!view->regionOK[0][defects.back()]);
    }

    void positioningMotionBlurInPlace_data()
    {
        QTest::addColumn<uint>("seed");
        // Frames that the sample points alone moved by a pixel.
        QTest::newRow("streak of 9 px, frame 100055") << 100055u;
        QTest::newRow("streak of 9 px, frame 100061") << 100061u;
    }
    // Bare polished steel streaked by 9 px (the camera shaken during the
    // exposure) leaves too few sharp patches to check the coarse pose, and
    // the sample points, on the strongest edges, can lean a pixel towards one
    // side of the streak. The whole pattern matches best in place: the frame,
    // which did not move, is left where it is.
    void positioningMotionBlurInPlace()
    {
        QFETCH(uint, seed);
        const cv::Size size(1920, 1080);
        const evalset::Scene steel = evalset::MakeScene("steel", size, false);
        MakeView(size.width, size.height);
        para.searchMargin = 200;
        para.searchAngle = 10;
        for (size_t k = 0; k < steel.templates.size(); ++k)
            SetTemplate(0, int(k), steel.templates[k]);
        AddRect(0, kAlgPosition, cv::Rect(720, 405, 480, 270), 10, 10, 10);
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        evalset::FramePlan plan;
        plan.perturbation = evalset::Perturbation::MotionBlur;
        plan.strength = 9;
        plan.seed = seed;
        const evalset::Frame frame = evalset::Render(steel, {}, plan);
        frame.image.copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        QVERIFY(std::memcmp(view->inspectImage.data(), view->alignedImage.data(), view->inspectImage.size()) == 0);
    }

    // The frame moved by (+12, -7) is put back onto the template.
    void positioningShift()
    {
        MakeView(1280, 1024);
        const cv::Mat templ = synth::Scene(1280, 1024, 5);
        SetTemplate(0, 0, templ);
        AddRect(0, kAlgPosition, cv::Rect(500, 400, 240, 200), 0, 0, 60);
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        QCOMPARE(engine->modelX[0], 620);
        QCOMPARE(engine->modelY[0], 500);
        QCOMPARE((std::vector<int>(engine->searchRect[0], engine->searchRect[0] + 4)),
                 (std::vector<int>{450, 350, 340, 300}));
        cv::Mat aligned = Mat(view->alignedImage);
        MoveImage(templ, aligned, 12, -7);
        engine->ShapeMatch();
        const cv::Rect inner(12, 7, 1280 - 24, 1024 - 14);
        QCOMPARE(cv::norm(Mat(view->inspectImage)(inner), templ(inner), cv::NORM_INF), 0.0);

        // Grown past the left and top edges: the search starts at (0, 0) and
        // keeps its right and bottom edges.
        view->savedStore->roiRect[0][0].imageRect = QRect(20, 30, 240, 200);
        engine->CreateShape(0);
        QCOMPARE((std::vector<int>(engine->searchRect[0], engine->searchRect[0] + 4)),
                 (std::vector<int>{0, 0, 310, 280}));
    }

    void positioningBounds_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<double>("turn");  // degrees the frame is turned about the pattern's centre
        QTest::addColumn<int>("scene");    // seed of the frame's scene; the template's is 5
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("moved");
        QTest::newRow("frame in place") << 0 << 0 << 0.0 << 5 << true << false;
        QTest::newRow("shifted within the margin") << 30 << -20 << 0.0 << 5 << true << true;
        QTest::newRow("shifted beyond the margin") << -250 << 0 << 0.0 << 5 << false << false;
        QTest::newRow("shifted beyond the margin, up") << 0 << -230 << 0.0 << 5 << false << false;
        QTest::newRow("unrelated picture") << 0 << 0 << 0.0 << 77 << false << false;
    }
    // The factory set-up: no positioning region (the default window from a
    // quarter of the frame to its edges, least score 5), a search margin of
    // 200 px and a rotation search of 10 degrees. The correction stays within
    // the margin, a frame in place (or nearly: what the feature alignment
    // leaves) is not moved, and an unrelated picture is not "found".
    void positioningBounds()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(double, turn);
        QFETCH(int, scene);
        QFETCH(bool, found);
        QFETCH(bool, moved);
        MakeView(1280, 1024);
        para.searchMargin = 200;
        para.searchAngle = 10;
        const cv::Mat templ = synth::Scene(1280, 1024, 5);
        SetTemplate(0, 0, templ);
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        QCOMPARE(engine->findShape[0].MinScore(), 5);
        cv::Mat frame = scene == 5 ? templ : synth::Scene(1280, 1024, scene);
        if (turn != 0.0)
            frame = synth::Turned(templ, cv::Point2f(800, 640), turn, cv::Point2f(0, 0));
        cv::Mat aligned = Mat(view->alignedImage);
        MoveImage(frame, aligned, dx, dy);
        engine->ShapeMatch();
        QVERIFY2(engine->NotAligned(0).isEmpty() == found, qPrintable(engine->NotAligned(0)));
        const bool same = std::memcmp(view->inspectImage.data(), view->alignedImage.data(), view->inspectImage.size()) == 0;
        QCOMPARE(!same, moved);
        if (moved) {
            const cv::Rect inner(std::abs(dx), std::abs(dy), 1280 - 2 * std::abs(dx), 1024 - 2 * std::abs(dy));
            cv::Mat diff;
            cv::absdiff(Mat(view->inspectImage)(inner), templ(inner), diff);
            QVERIFY2(cv::mean(diff)[0] < 3.0, qPrintable(QString::number(cv::mean(diff)[0])));
        }
    }

    // A frame already in place scores at least as well where it is as at the
    // best match found: the model's own place scores 100.
    void positioningScoreInPlace()
    {
        MakeView(640, 480);
        const cv::Mat templ = synth::Scene(640, 480, 9);
        FindShape model;
        QVERIFY(model.CreateShape(templ(cv::Rect(200, 150, 200, 160)), 0.0, 0, 0, 300, 230, false, 255, cv::Mat(), 5, 0));
        cv::Mat search = templ(cv::Rect(150, 100, 300, 260)).clone();
        int x = 0, y = 0;
        double score = 0, angle = 0;
        QVERIFY(model.Find(search, 0, &x, &y, &score, &angle));
        QCOMPARE(x, 150);
        QCOMPARE(y, 100);
        QCOMPARE(model.ScoreAt(search, 150, 100, 0.0), score);
        QVERIFY(model.ScoreAt(search, 150, 100, 0.0) > 99.0);
        QVERIFY(model.ScoreAt(search, 160, 100, 0.0) < score);
        QCOMPARE(model.ScoreAt(search, 150 + 400, 100, 0.0), -1.0);   // wholly outside
        // The same on the whole pattern.
        QVERIFY(model.WholeScoreAt(search, 150, 100, 0.0) > 99.0);
        QVERIFY(model.WholeScoreAt(search, 151, 100, 0.0) < model.WholeScoreAt(search, 150, 100, 0.0));
        QCOMPARE(model.WholeScoreAt(search, 150 + 400, 100, 0.0), -1.0);
    }

    // A frame turned by 6 degrees about the pattern is turned back.
    void positioningRotation()
    {
        MakeView(1280, 1024);
        para.searchAngle = 10;
        const cv::Mat templ = synth::Scene(1280, 1024, 6);
        SetTemplate(0, 0, templ);
        const cv::Rect window(500, 400, 280, 240);
        AddRect(0, kAlgPosition, window, 0, 0, 60);
        auto engine = Engine();
        QCOMPARE(engine->findShape[0].AngleRange(), 10);
        synth::Turned(templ, cv::Point2f(640, 520), 6.0, cv::Point2f(4, -3)).copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        cv::Mat diff;
        cv::absdiff(Mat(view->inspectImage)(window), templ(window), diff);
        QVERIFY2(cv::mean(diff)[0] < 3.0, qPrintable(QString::number(cv::mean(diff)[0])));
    }

    // Without a positioning region, or with an empty one, the default window
    // is used; the model and the alignment template come from the first valid
    // slot, and nothing is built without one.
    void positioningDefaults()
    {
        MakeView(1280, 1024);
        para.searchMargin = 8000;
        const cv::Mat templ = synth::Scene(1280, 1024, 8);
        templ.copyTo(Slot(0, 1));
        view->templateValid[0][1] = 1;
        view->templateCount[0] = 1;
        AddRect(0, kAlgPosition, cv::Rect(0, 0, 0, 0), 0, 0, 60);   // drawn empty: as if absent
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        QCOMPARE(engine->findShape[0].MinScore(), 5);
        QCOMPARE(engine->modelX[0], 800);
        QCOMPARE(engine->modelY[0], 640);
        QCOMPARE((std::vector<int>(engine->searchRect[0], engine->searchRect[0] + 4)),
                 (std::vector<int>{0, 0, 1280, 1024}));
        // Slot 0 blank and invalid: the pattern was taken from slot 1.
        cv::Mat aligned = Mat(view->alignedImage);
        MoveImage(templ, aligned, -5, 9);
        engine->ShapeMatch();
        const cv::Rect inner(5, 9, 1270, 1006);
        QCOMPARE(cv::norm(Mat(view->inspectImage)(inner), templ(inner), cv::NORM_INF), 0.0);

        view->templateValid[0][1] = 0;
        engine->CreateShape(0);
        QVERIFY(!engine->findShape[0].IsValid());
        engine->ShapeMatch();
        QCOMPARE(std::memcmp(view->inspectImage.data(), view->alignedImage.data(), view->inspectImage.size()), 0);
    }

    // Alignment on: a warped frame is brought back; a uniform frame, alignment
    // off and colour cameras give a byte copy.
    void homography()
    {
        para.isHomography = 1;
        const cv::Mat templ = synth::Scene(640, 480, 21);
        SetTemplate(0, 0, templ);
        auto engine = Engine();
        // No alignment region: the default window from (w/4, h/4) to the edges.
        QCOMPARE(cv::countNonZero(engine->homo[0].templateMask), (640 - 160) * (480 - 120));
        QCOMPARE(int(engine->homo[0].templateMask.at<uchar>(120, 160)), 255);

        cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(320, 240), 4.0, 1.0);
        r.at<double>(0, 2) += 18;
        r.at<double>(1, 2) -= 11;
        cv::warpAffine(templ, Mat(view->rawFrame), r, templ.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        QVERIFY(engine->HomoTransShape(0));
        const cv::Rect centre(160, 120, 320, 240);
        cv::Mat diff;
        cv::absdiff(Mat(view->alignedImage)(centre), templ(centre), diff);
        QVERIFY2(cv::mean(diff)[0] < 4.0, qPrintable(QString::number(cv::mean(diff)[0])));

        Mat(view->rawFrame).setTo(128);
        QVERIFY(engine->HomoTransShape(0));
        QCOMPARE(view->alignedImage, view->rawFrame);

        synth::Scene(640, 480, 3).copyTo(Mat(view->rawFrame));
        para.isHomography = 0;
        QVERIFY(engine->HomoTransShape(0));
        QCOMPARE(view->alignedImage, view->rawFrame);

        // The template comes from the first valid slot; with none, nothing is
        // kept from before and frames pass unaligned.
        para.isHomography = 1;
        view->templateValid[0][0] = 0;
        engine->CreateHomoShape(0);
        QCOMPARE(engine->homo[0].templateKeypoints(), 0);
        cv::warpAffine(templ, Mat(view->rawFrame), r, templ.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        QVERIFY(engine->HomoTransShape(0));
        QCOMPARE(view->alignedImage, view->rawFrame);
        SetTemplate(0, 3, templ);
        engine->CreateHomoShape(0);
        QVERIFY(engine->homo[0].templateKeypoints() > 300);
    }

    void unalignedFrameIsNG_data()
    {
        QTest::addColumn<int>("steering");   // kAlgAlignment or kAlgPosition
        QTest::addColumn<bool>("uniform");   // a featureless frame instead of the turned scene
        QTest::addColumn<bool>("ng");
        QTest::newRow("alignment refused") << int(kAlgAlignment) << true << false;
        QTest::newRow("alignment done") << int(kAlgAlignment) << false << false;
        QTest::newRow("positioning pattern not found") << int(kAlgPosition) << true << true;
        QTest::newRow("positioning pattern found") << int(kAlgPosition) << false << false;
    }
    // A stage that positions its frames is NG, with a region error on its
    // positioning region, when the pattern is not found; the judging region
    // itself would pass. A frame the feature alignment refuses is judged as
    // it came.
    void unalignedFrameIsNG()
    {
        QFETCH(int, steering);
        QFETCH(bool, uniform);
        QFETCH(bool, ng);
        MakeView(1280, 1024);
        const bool align = steering == kAlgAlignment;
        para.isHomography = align ? 1 : 0;
        para.positionMode = align ? -1 : 0;
        const cv::Mat templ = synth::Scene(1280, 1024, 21);
        SetTemplate(0, 0, templ);
        const int s = AddRect(0, steering, cv::Rect(400, 300, 480, 400), 0, 0, 60);
        const int judge = AddRect(0, kAlgBlackArea, cv::Rect(100, 100, 300, 300), 0, 1000000);
        auto engine = Engine();
        cv::Mat raw = Mat(view->rawFrame);
        if (uniform) {
            raw.setTo(128);
        } else if (align) {
            cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(640, 512), 3.0, 1.0);
            r.at<double>(0, 2) += 15;
            cv::warpAffine(templ, raw, r, templ.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        } else {
            MoveImage(templ, raw, 9, -6);
        }
        QVERIFY(engine->HomoTransShape(0));
        engine->ShapeMatch();
        QCOMPARE(engine->NotAligned(0).isEmpty(), !ng);
        if (ng)
            QVERIFY2(engine->NotAligned(0).contains("positioning pattern not found"), qPrintable(engine->NotAligned(0)));
        engine->Run(0);
        QCOMPARE(view->detectOK, !ng);
        QCOMPARE(view->regionOK[0][s], !ng);
        QVERIFY(view->regionOK[0][judge]);
        QCOMPARE(win.records, ng ? QStringList{"REG RUN ERROR = 0, 0, -10"} : QStringList{});
        // Used up: the next frame is judged on its own alignment.
        QVERIFY(engine->NotAligned(0).isEmpty());
    }

    void knockedCamera_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<double>("scale");
        QTest::newRow("castings, 0.3 degrees about the centre")
            << "castings" << 0.3 << QPointF(640, 512) << QPointF(0, 0) << 1.0;
        QTest::newRow("castings, -0.3 degrees about a corner, moved 3 px")
            << "castings" << -0.3 << QPointF(0, 0) << QPointF(3, -2) << 1.0;
        QTest::newRow("insert, 0.3 degrees about the centre") << "insert" << 0.3 << QPointF(640, 512) << QPointF(0, 0) << 1.0;
        QTest::newRow("insert, 0.2 degrees about the bottom edge, moved 4.5 px")
            << "insert" << 0.2 << QPointF(900, 1024) << QPointF(-4.5, 2.5) << 1.0;
        QTest::newRow("steel, 0.3 degrees about the centre") << "steel" << 0.3 << QPointF(640, 512) << QPointF(0, 0) << 1.0;
        // The camera slid along its axis: the picture grows or shrinks.
        QTest::newRow("castings, 1 % larger about the centre")
            << "castings" << 0.0 << QPointF(640, 512) << QPointF(0, 0) << 1.01;
        QTest::newRow("insert, 1 % smaller about a corner, moved 2 px")
            << "insert" << 0.0 << QPointF(0, 1024) << QPointF(2, 1) << 0.99;
        QTest::newRow("castings, 0.6 % larger, 0.2 degrees about an edge")
            << "castings" << 0.2 << QPointF(1280, 300) << QPointF(0, 0) << 1.006;
        QTest::newRow("steel, 1.5 % larger about the centre") << "steel" << 0.0 << QPointF(640, 512) << QPointF(0, 0) << 1.015;
    }
    // A camera knocked on its mount turns the picture by a fraction of a
    // degree about some point: the positioning window in the middle hardly
    // shows it, regions 500 px away are pixels off. As an operator sets a
    // stage up (factory margin and rotation range, a positioning region in
    // the middle, defect regions around the edges at the default
    // sensitivity), the frame is put back out to its corners and judged OK.
    void knockedCamera()
    {
        QFETCH(QString, scene);
        QFETCH(double, angle);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, shift);
        QFETCH(double, scale);
        const int w = 1280, h = 1024;
        const evalset::Scene sc = evalset::MakeScene(scene.toStdString(), cv::Size(w, h), false);
        const std::vector<cv::Rect> regions = OperatorStage(w, h, sc.templates);
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        cv::Mat move = cv::getRotationMatrix2D(cv::Point2f(float(centre.x()), float(centre.y())), angle, scale);
        move.at<double>(0, 2) += shift.x();
        move.at<double>(1, 2) += shift.y();
        cv::Mat moved;
        cv::warpAffine(sc.clean, moved, move, sc.clean.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        const cv::Mat frame = synth::Noisy(moved, 2.0, 17);
        frame.copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        cv::Mat placed, wanted;
        Mat(view->inspectImage).convertTo(placed, CV_32F);
        sc.clean.convertTo(wanted, CV_32F);
        putBackAndJudgedOK(*engine, placed, wanted, regions);
    }

    // The frame of a mount that sagged: clean seen in perspective, the
    // picture's corners (top left, top right, bottom right, bottom left)
    // moved by `moves`, with sensor noise.
    static cv::Mat Sagged(const cv::Mat& clean, const QPolygonF& moves)
    {
        const std::vector<cv::Point2f> corners = {{0.f, 0.f},
                                                  {float(clean.cols), 0.f},
                                                  {float(clean.cols), float(clean.rows)},
                                                  {0.f, float(clean.rows)}};
        std::vector<cv::Point2f> to;
        for (int i = 0; i < 4; ++i)
            to.push_back(corners[size_t(i)] + cv::Point2f(float(moves[i].x()), float(moves[i].y())));
        cv::Mat frame;
        cv::warpPerspective(clean, frame, cv::getPerspectiveTransform(corners, to), clean.size(), cv::INTER_LINEAR,
                            cv::BORDER_REFLECT);
        return synth::Noisy(frame, 2.0, 17);
    }

    void saggingMount_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QPolygonF>("moves");
        QTest::newRow("castings, the top edge down 3 px")
            << "castings" << QPolygonF({{0, 3}, {0, 3}, {0, 0}, {0, 0}});
        QTest::newRow("insert, tilted: the top edge 3 px narrower")
            << "insert" << QPolygonF({{3, 0}, {-3, 0}, {0, 0}, {0, 0}});
        QTest::newRow("steel, every corner 2-4 px its own way")
            << "steel" << QPolygonF({{2, -1}, {-3, 2}, {1, 3}, {-2, -4}});
        QTest::newRow("castings, a corner 5 px off") << "castings" << QPolygonF({{0, 0}, {0, 0}, {-4, -3}, {0, 0}});
    }
    // A mount that sags tilts the camera by a hair: the regions far from the
    // positioning window are pixels off in directions of their own, which
    // no shift or turn undoes. With positioning alone, as an operator sets a
    // stage up, the frame is put back out to its corners and judged OK.
    void saggingMount()
    {
        QFETCH(QString, scene);
        QFETCH(QPolygonF, moves);
        const int w = 1280, h = 1024;
        const evalset::Scene sc = evalset::MakeScene(scene.toStdString(), cv::Size(w, h), false);
        const std::vector<cv::Rect> regions = OperatorStage(w, h, sc.templates);
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        Sagged(sc.clean, moves).copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        cv::Mat placed, wanted;
        Mat(view->inspectImage).convertTo(placed, CV_32F);
        sc.clean.convertTo(wanted, CV_32F);
        putBackAndJudgedOK(*engine, placed, wanted, regions);
    }

    void partUnderSaggingMount_data()
    {
        QTest::addColumn<int>("region");
        QTest::addColumn<QPoint>("at");   // the part's centre from the region's top left corner
        QTest::addColumn<int>("grey");
        // Parts just inside a region's border, where a sag shows most, and
        // one in the middle; darker and brighter than the plate.
        QTest::newRow("top left region, 6 px inside its left edge") << 0 << QPoint(6, 80) << 20;
        QTest::newRow("bottom right region, 6 px inside its bottom edge") << 7 << QPoint(100, 164) << 230;
        QTest::newRow("top middle region, its middle") << 1 << QPoint(106, 85) << 20;
        QTest::newRow("right middle region, 6 px inside its top edge") << 4 << QPoint(60, 6) << 230;
    }
    // A part left behind on a sagged mould is judged NG in its region: the
    // change of perspective is fitted over the whole judged area, which a
    // part cannot bend, and the frame is never moved onto the part.
    void partUnderSaggingMount()
    {
        QFETCH(int, region);
        QFETCH(QPoint, at);
        QFETCH(int, grey);
        const int w = 1280, h = 1024;
        const evalset::Scene sc = evalset::MakeScene("castings", cv::Size(w, h), false);
        const std::vector<cv::Rect> regions = OperatorStage(w, h, sc.templates);
        auto engine = Engine();
        const QPolygonF moves({{2, -1}, {-3, 2}, {1, 3}, {-2, -4}});
        cv::Mat scene = sc.clean.clone();
        const cv::Point centre = regions[size_t(region)].tl() + cv::Point(at.x(), at.y());
        cv::circle(scene, centre, 9, cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
        Sagged(scene, moves).copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        engine->Run(0);
        QVERIFY(!view->detectOK);
        QVERIFY2(!view->regionOK[0][region], qPrintable(QString("value %1").arg(view->regionValue[0][region])));
    }

    void periodicPlateKnocked_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("shift");
        QTest::newRow("0.8 degrees about a lower corner, moved 3 px") << 0.8 << QPointF(200, 900) << QPointF(3, -2);
        QTest::newRow("-0.5 degrees about a point above the middle") << -0.5 << QPointF(640, 300) << QPointF(0, 0);
    }
    // On a plate of a regular grid the positioning pattern matches as well a
    // period away as in its place. A camera knocked by up to a degree moves
    // the pattern by less than half a period: the least move is the true
    // one, and the frame is put back and judged OK.
    void periodicPlateKnocked()
    {
        QFETCH(double, angle);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, shift);
        const int w = 1280, h = 1024;
        cv::Mat plate(h, w, CV_8UC1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                plate.at<uchar>(y, x) =
                    cv::saturate_cast<uchar>(128 + 50 * std::sin(2 * CV_PI * x / 28) + 40 * std::sin(2 * CV_PI * y / 34));
        const std::vector<cv::Rect> regions =
            OperatorStage(w, h, {synth::Noisy(plate, 2.0, 40), synth::Noisy(plate, 2.0, 41), synth::Noisy(plate, 2.0, 42)});
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        Knocked(plate, angle, centre, shift, QString()).copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        cv::Mat placed, wanted;
        Mat(view->inspectImage).convertTo(placed, CV_32F);
        plate.convertTo(wanted, CV_32F);
        putBackAndJudgedOK(*engine, placed, wanted, regions);
    }

    void colourKnockedCamera_data()
    {
        QTest::addColumn<bool>("positioning");
        QTest::addColumn<bool>("homography");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("shift");
        const QPointF middle(640, 512), corner(0, 0);
        QTest::newRow("positioning, 0.3 degrees about the centre") << true << false << 0.3 << middle << QPointF(0, 0);
        QTest::newRow("positioning, -0.3 degrees about a corner, moved 3 px")
            << true << false << -0.3 << corner << QPointF(3, -2);
        QTest::newRow("positioning, moved 4 px") << true << false << 0.0 << middle << QPointF(4, 0);
        QTest::newRow("alignment and positioning, -0.3 degrees about a corner, moved 3 px")
            << true << true << -0.3 << corner << QPointF(3, -2);
        QTest::newRow("alignment alone, 0.5 degrees about the centre, moved 6 px")
            << false << true << 0.5 << middle << QPointF(6, 4);
    }
    // A colour camera judging grey, knocked on its mount, is put back as a
    // grey one is: its frame is aligned and positioned on its grey, and the
    // colour frame itself is moved.
    void colourKnockedCamera()
    {
        QFETCH(bool, positioning);
        QFETCH(bool, homography);
        QFETCH(double, angle);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, shift);
        const int w = 1280, h = 1024;
        const evalset::Scene sc = evalset::MakeScene("castings", cv::Size(w, h), true);
        QCOMPARE(sc.clean.type(), CV_8UC3);
        const std::vector<cv::Rect> regions = OperatorStage(w, h, sc.templates);
        gisColor = 1;
        gisGrayHue = 1;
        para.positionMode = positioning ? 0 : -1;
        para.isHomography = homography ? 1 : 0;
        auto engine = Engine();
        QCOMPARE(engine->findShape[0].IsValid(), positioning);
        QCOMPARE(engine->homo[0].templateKeypoints() > 0, homography);
        const cv::Mat frame = synth::Noisy(
            synth::Turned(sc.clean, cv::Point2f(float(centre.x()), float(centre.y())), angle,
                          cv::Point2f(float(shift.x()), float(shift.y()))),
            2.0, 17);
        frame.copyTo(cv::Mat(h, w, CV_8UC3, view->rawFrame.data()));
        QVERIFY(engine->HomoTransShape(0));
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        cv::Mat placed, wanted;
        cv::cvtColor(cv::Mat(h, w, CV_8UC3, view->inspectImage.data()), placed, cv::COLOR_BGR2GRAY);
        cv::cvtColor(sc.clean, wanted, cv::COLOR_BGR2GRAY);
        placed.convertTo(placed, CV_32F);
        wanted.convertTo(wanted, CV_32F);
        putBackAndJudgedOK(*engine, placed, wanted, regions);
    }

    void positioningNeverFartherOff_data()
    {
        QTest::addColumn<double>("grain");
        QTest::addColumn<double>("drift");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<double>("contrast");   // the board's greys scaled towards black
        for (double contrast : {1.0, 0.25, 0.12})
            for (double grain : {14.0, 6.0})
                for (double drift : {0.9, 0.2}) {
                    // A dark board: one grain and drift, low contrast under the same noise.
                    if (contrast < 1 && (grain != 14.0 || drift != 0.9))
                        continue;
                    const QString board = QString("%1grain %2, drift %3, ")
                                              .arg(contrast < 1 ? QString("dark at %1, ").arg(contrast) : QString())
                                              .arg(grain)
                                              .arg(drift);
                    QTest::newRow(qPrintable(board + "moved 2.5 px across the grooves"))
                        << grain << drift << 0.0 << QPointF(2.5, 0) << contrast;
                    QTest::newRow(qPrintable(board + "moved 5 px, about half a groove"))
                        << grain << drift << 0.0 << QPointF(-5, 1) << contrast;
                    QTest::newRow(qPrintable(board + "turned -0.38 degrees")) << grain << drift << -0.38 << QPointF(0, 0) << contrast;
                    QTest::newRow(qPrintable(board + "turned 0.25 degrees and moved 3 px"))
                        << grain << drift << 0.25 << QPointF(3, -1.5) << contrast;
                    QTest::newRow(qPrintable(board + "in place")) << grain << drift << 0.0 << QPointF(0, 0) << contrast;
                }
    }
    // On a grooved, wavy board the positioning pattern matches nearly as
    // well one groove over, and a small turn hardly shows in it. Whatever it
    // finds, the judged regions end no farther from the template than the
    // frame as it came.
    void positioningNeverFartherOff()
    {
        QFETCH(double, grain);
        QFETCH(double, drift);
        QFETCH(double, angle);
        QFETCH(QPointF, shift);
        QFETCH(double, contrast);
        const int w = 1280, h = 1024;
        cv::Mat board;
        Grooves(w, h, 3, grain, drift).convertTo(board, CV_8U, contrast);
        const std::vector<cv::Rect> regions =
            OperatorStage(w, h, {synth::Noisy(board, 2.0, 40), synth::Noisy(board, 2.0, 41), synth::Noisy(board, 2.0, 42)});
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        const cv::Mat frame = synth::Noisy(
            synth::Turned(board, cv::Point2f(w / 2.f, h / 2.f), angle, cv::Point2f(float(shift.x()), float(shift.y()))),
            2.0, 23);
        frame.copyTo(Mat(view->alignedImage));
        engine->ShapeMatch();
        if (!engine->NotAligned(0).isEmpty())
            return;   // not found: the stage is NG, nothing is moved
        const double before = Off(frame, board, regions);
        const double after = Off(Mat(view->inspectImage), board, regions);
        QVERIFY2(after <= before + 0.5,
                 qPrintable(QString("mean grey difference over the regions %1, %2 unmoved").arg(after).arg(before)));
    }

    // A board's grooves with grain, bent a little, at a share of its
    // contrast (a dark or faint board keeps the sensor's noise).
    static cv::Mat Board(int w, int h, double contrast)
    {
        cv::Mat board;
        Grooves(w, h, 3).convertTo(board, CV_8U, contrast);
        return board;
    }
    // The frame of a camera knocked on its mount: clean turned about centre
    // and moved, then lit differently or blurred, with sensor noise.
    static cv::Mat Knocked(const cv::Mat& clean, double angle, QPointF centre, QPointF shift, const QString& change)
    {
        cv::Mat frame = synth::Turned(clean, cv::Point2f(float(centre.x()), float(centre.y())), angle,
                                      cv::Point2f(float(shift.x()), float(shift.y())));
        if (change == "light")
            frame.convertTo(frame, CV_8U, 0.9, 8);
        else if (change == "blur")
            cv::GaussianBlur(frame, frame, cv::Size(), 1.5);
        return synth::Noisy(frame, 2.0, 17);
    }

    void patternMissedOnDarkBoard_data()
    {
        QTest::addColumn<double>("contrast");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("homography");
        const QPointF middle(640, 512);
        QTest::newRow("dark, 0.1 degrees about a corner, moved 8 px, blurred")
            << 0.25 << 0.1 << QPointF(0, 0) << QPointF(8, -3) << "blur" << false;
        QTest::newRow("dark, moved 5.5 px, blurred") << 0.25 << 0.0 << middle << QPointF(5.5, 0) << "blur" << false;
        QTest::newRow("dark, 0.2 degrees, moved 0.5 px, blurred")
            << 0.25 << 0.2 << middle << QPointF(0.4, 0.3) << "blur" << false;
        QTest::newRow("faint, moved 5.5 px") << 0.12 << 0.0 << middle << QPointF(5.5, 0) << "none" << false;
        QTest::newRow("faint, moved 5.5 px, darker") << 0.12 << 0.0 << middle << QPointF(5.5, 0) << "light" << false;
        QTest::newRow("faint, 0.3 degrees about a corner, moved 6 px, blurred")
            << 0.12 << 0.3 << QPointF(1280, 0) << QPointF(-3, 5) << "blur" << false;
        QTest::newRow("faint, 0.2 degrees, moved 0.5 px") << 0.12 << 0.2 << middle << QPointF(0.4, 0.3) << "none" << false;
        QTest::newRow("dark, moved 5.5 px, blurred, alignment on")
            << 0.25 << 0.0 << middle << QPointF(5.5, 0) << "blur" << true;
        QTest::newRow("faint, moved 5.5 px, alignment on") << 0.12 << 0.0 << middle << QPointF(5.5, 0) << "none" << true;
    }
    // On a dark or faint grooved board the grooves are gone from the pattern
    // search's coarse levels: its best "match" lies at the edge of its range
    // or scores under the least match, and the stage went NG on a clean
    // frame. Where the judged area, laid onto the template, puts the pattern
    // at a place where it does score its least match, the pattern is found
    // there: the frame is put back and judged OK.
    void patternMissedOnDarkBoard()
    {
        QFETCH(double, contrast);
        QFETCH(double, angle);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, shift);
        QFETCH(QString, change);
        QFETCH(bool, homography);
        const int w = 1280, h = 1024;
        const cv::Mat board = Board(w, h, contrast);
        const std::vector<cv::Rect> regions =
            OperatorStage(w, h, {synth::Noisy(board, 2.0, 40), synth::Noisy(board, 2.0, 41), synth::Noisy(board, 2.0, 42)});
        para.isHomography = homography ? 1 : 0;
        auto engine = Engine();
        QVERIFY(engine->findShape[0].IsValid());
        Knocked(board, angle, centre, shift, change).copyTo(Mat(view->rawFrame));
        QVERIFY(engine->HomoTransShape(0));
        engine->ShapeMatch();
        QVERIFY2(engine->NotAligned(0).isEmpty(), qPrintable(engine->NotAligned(0)));
        cv::Mat placed, wanted;
        Mat(view->inspectImage).convertTo(placed, CV_32F);
        board.convertTo(wanted, CV_32F);
        // Faint grooves under noise tell a place to a pixel or so.
        for (const cv::Rect& r : {regions[0], regions[2], regions[5], regions[7]}) {
            const cv::Point2d off = cv::phaseCorrelate(wanted(r), placed(r));
            QVERIFY2(cv::norm(off) < 1.0, qPrintable(QString("region at (%1, %2) misplaced by (%3, %4) px")
                                                         .arg(r.x).arg(r.y).arg(off.x, 0, 'f', 2).arg(off.y, 0, 'f', 2)));
        }
        engine->Run(0);
        QVERIFY(view->detectOK);
    }

    void alignedResampledOnce_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QRect>("alignment");   // the alignment region; empty: the default window
        const QRect whole;
        const QRect corner(40, 40, 400, 944);   // features from the left third only
        QTest::newRow("castings, 0.1 degrees about a corner, moved 8 px, darker")
            << "castings" << 0.1 << QPointF(0, 0) << QPointF(8, -3) << "light" << whole;
        QTest::newRow("castings, -0.6 degrees about a low corner, moved 2 px, darker")
            << "castings" << -0.6 << QPointF(200, 900) << QPointF(2, -1) << "light" << whole;
        QTest::newRow("castings, 0.3 degrees about a corner, moved 6 px, blurred")
            << "castings" << 0.3 << QPointF(1280, 0) << QPointF(-3, 5) << "blur" << whole;
        QTest::newRow("insert, 0.3 degrees about a corner, moved 6 px")
            << "insert" << 0.3 << QPointF(1280, 0) << QPointF(-3, 5) << "none" << whole;
        QTest::newRow("steel, moved 5.5 px") << "steel" << 0.0 << QPointF(640, 512) << QPointF(5.5, 0) << "none" << whole;
        QTest::newRow("castings, features on the left, 0.4 degrees about the far corner, moved 3 px")
            << "castings" << 0.4 << QPointF(1280, 1024) << QPointF(3, -2) << "none" << corner;
        QTest::newRow("insert, features on the left, -0.5 degrees about the centre, moved 2 px, darker")
            << "insert" << -0.5 << QPointF(640, 512) << QPointF(-2, 1) << "light" << corner;
        QTest::newRow("castings, features on the left, moved 4.5 px, blurred")
            << "castings" << 0.0 << QPointF(640, 512) << QPointF(4.5, 2.5) << "blur" << corner;
    }
    // With the alignment on, positioning still moves the frame after the
    // homography; warping the warped frame again softened it, and the judged
    // frame lay farther from the template than with positioning alone. The
    // two moves are one resampling of the raw frame: the regions lie as close
    // to the template as positioning alone lays them.
    void alignedResampledOnce()
    {
        QFETCH(QString, scene);
        QFETCH(double, angle);
        QFETCH(QPointF, centre);
        QFETCH(QPointF, shift);
        QFETCH(QString, change);
        QFETCH(QRect, alignment);
        const int w = 1280, h = 1024;
        const evalset::Scene sc = evalset::MakeScene(scene.toStdString(), cv::Size(w, h), false);
        const cv::Mat frame = Knocked(sc.clean, angle, centre, shift, change);
        double off[2] = {0, 0};
        for (int homography : {0, 1}) {
            const std::vector<cv::Rect> regions = OperatorStage(w, h, sc.templates);
            if (!alignment.isEmpty())
                AddRect(0, kAlgAlignment, cv::Rect(alignment.x(), alignment.y(), alignment.width(), alignment.height()));
            para.isHomography = homography;
            auto engine = Engine();
            frame.copyTo(Mat(view->rawFrame));
            QVERIFY(engine->HomoTransShape(0));
            if (homography)
                QVERIFY2(engine->homo[0].lastReason().isEmpty(), "the alignment was refused: no fixture for the fault");
            engine->ShapeMatch();
            QVERIFY(engine->NotAligned(0).isEmpty());
            off[homography] = Off(Mat(view->inspectImage), sc.clean, regions);
        }
        QVERIFY2(off[1] <= off[0] + 0.1,
                 qPrintable(QString("mean grey difference over the regions %1 aligned, %2 positioned alone").arg(off[1]).arg(off[0])));
    }

    void refusedAlignment_data()
    {
        QTest::addColumn<bool>("object");
        QTest::newRow("clean frame") << false;
        QTest::newRow("a dark part left in a region") << true;
    }
    // A smooth mould gives the feature alignment nothing to match: the frame
    // is judged as it came, OK when clean and NG for what lies in it.
    void refusedAlignment()
    {
        const int w = 1280, h = 1024;
        QFETCH(bool, object);
        MakeView(w, h);
        para.isHomography = 1;
        para.positionMode = -1;
        const cv::Mat mould = Smooth(w, h);
        for (int k = 0; k < 3; ++k)
            SetTemplate(0, k, synth::Noisy(mould, 2.0, 50 + k));
        const std::vector<cv::Rect> regions = EdgeRegions(w, h);
        for (const cv::Rect& r : regions)
            AddRect(0, kAlgDefect, r, 25, 100, 3);
        auto engine = Engine();
        cv::Mat frame = synth::Noisy(mould, 2.0, 61);
        const cv::Rect hit = regions[4];
        if (object)
            cv::circle(frame, (hit.tl() + hit.br()) / 2, 20, cv::Scalar(20), cv::FILLED);
        frame.copyTo(Mat(view->rawFrame));
        QVERIFY(engine->HomoTransShape(0));
        QVERIFY2(!engine->homo[0].lastReason().isEmpty(), "the alignment was not refused: no fixture for the fault");
        QCOMPARE(view->alignedImage, view->rawFrame);
        engine->ShapeMatch();
        QVERIFY(engine->NotAligned(0).isEmpty());
        engine->Run(0);
        QCOMPARE(view->detectOK, !object);
        QCOMPARE(win.records, QStringList{});
        for (int j = 0; j < int(regions.size()); ++j)
            QCOMPARE(view->regionOK[0][j], !object || j != 4);
        if (object)
            QVERIFY(view->regionValue[0][4] > 1000);
    }

    void worseAlignmentNotApplied_data()
    {
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<bool>("object");
        QTest::newRow("camera in place") << QPointF(0, 0) << false;
        QTest::newRow("camera moved 3 px") << QPointF(3, -2) << false;
        QTest::newRow("camera moved 3 px, a dark part left in a region") << QPointF(3, -2) << true;
    }
    // The features of the alignment region sit on a part that stands nearer
    // the camera than in the template (a core not retracted): they agree on
    // a plausible homography that scales the whole frame about that part and
    // would leave the regions along the edges tens of pixels off, where no
    // positioning can put them back. The homography is accepted but not
    // applied: the frame is positioned and judged as with the alignment off.
    void worseAlignmentNotApplied()
    {
        QFETCH(QPointF, shift);
        QFETCH(bool, object);
        const int w = 1280, h = 1024;
        MakeView(w, h);
        para.searchMargin = 200;
        para.searchAngle = 10;
        const cv::Mat scene = synth::Scene(w, h, 21);
        for (int k = 0; k < 3; ++k)
            SetTemplate(0, k, synth::Noisy(scene, 2.0, 70 + k));
        const std::vector<cv::Rect> regions = EdgeRegions(w, h);
        for (const cv::Rect& r : regions)
            AddRect(0, kAlgDefect, r, 25, 100, 3);
        const cv::Rect part(300, 260, 400, 500);   // clear of every judging region
        AddRect(0, kAlgAlignment, part);
        AddRect(0, kAlgPosition, cv::Rect(760, 300, 240, 400), 10, 10, 10);

        cv::Mat nearer;
        cv::warpAffine(scene, nearer,
                       cv::getRotationMatrix2D(cv::Point2f(part.x + part.width / 2.f, part.y + part.height / 2.f), 0, 1.05),
                       scene.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        cv::Mat frame = scene.clone();
        nearer(part).copyTo(frame(part));
        frame = synth::Noisy(synth::Turned(frame, cv::Point2f(w / 2.f, h / 2.f), 0, cv::Point2f(float(shift.x()), float(shift.y()))),
                             2.0, 77);
        const cv::Rect hit = regions[4];
        if (object)
            cv::circle(frame, (hit.tl() + hit.br()) / 2, 20, cv::Scalar(20), cv::FILLED);

        // The frame as the stage judges it with the alignment off.
        const auto judge = [&](CammerRecong& engine) {
            frame.copyTo(Mat(view->rawFrame));
            engine.HomoTransShape(0);
            engine.ShapeMatch();
            QVERIFY(engine.NotAligned(0).isEmpty());
            engine.Run(0);
        };
        para.isHomography = 0;
        judge(*Engine());
        QVector<int> unaligned;
        for (int j = 0; j < int(regions.size()); ++j)
            unaligned << view->regionValue[0][j];

        para.isHomography = 1;
        auto engine = Engine();
        judge(*engine);
        QVERIFY2(engine->homo[0].lastReason().isEmpty(),
                 qPrintable("the homography was refused, no fixture for the fault: " + engine->homo[0].lastReason()));
        QVector<int> values;
        for (int j = 0; j < int(regions.size()); ++j) {
            values << view->regionValue[0][j];
            QCOMPARE(view->regionOK[0][j], !object || j != 4);
        }
        QCOMPARE(view->detectOK, !object);
        QCOMPARE(values, unaligned);
        QCOMPARE(view->alignedImage, view->rawFrame);
    }

    // Overlapping alignment regions: the later region's mask decides.
    void alignmentRegions()
    {
        para.isHomography = 1;
        SetTemplate(0, 0, synth::Scene(640, 480, 21));
        AddRect(0, kAlgAlignment, cv::Rect(100, 100, 200, 200));
        const int j = AddRect(0, kAlgAlignment, cv::Rect(200, 200, 200, 200));
        view->roiMask[0][j].setTo(0);
        view->roiMask[0][j](cv::Rect(150, 150, 50, 50)).setTo(255);
        auto engine = Engine();
        const cv::Mat& m = engine->homo[0].templateMask;
        QCOMPARE(int(m.at<uchar>(150, 150)), 255);   // first region only
        QCOMPARE(int(m.at<uchar>(250, 250)), 0);     // overlap: the later mask
        QCOMPARE(int(m.at<uchar>(375, 375)), 255);
        QCOMPARE(cv::countNonZero(m), 200 * 200 - 100 * 100 + 50 * 50);
    }

    // The preview: defect and similarity only repaint, an index past the count
    // does nothing, an untrained stage is not previewed.
    void preview()
    {
        SetTemplate(0, 0, cv::Mat(480, 640, CV_8UC1, cv::Scalar(0)));
        const int d = AddRect(0, kAlgDefect, cv::Rect(10, 10, 50, 50), 25, 100, 1);
        const int w = AddRect(0, kAlgWhiteArea, cv::Rect(100, 100, 50, 50), 0, 100);
        auto engine = Engine();
        Mat(view->blobImage).setTo(9);
        engine->RunTest(0, d);
        QCOMPARE(view->updates, 1);
        QCOMPARE(cv::countNonZero(Mat(view->blobImage)), 0);
        engine->RunTest(0, 7);
        QCOMPARE(view->updates, 1);
        engine->RunTest(0, w);
        QCOMPARE(view->updates, 2);
        QCOMPARE(view->regionValue[0][w], 49 * 49);

        engine->validMask[0].release();
        engine->RunTest(0, w);
        view->editRoiMask[0][w] = cv::Mat(3, 3, CV_8UC1, cv::Scalar(255));
        engine->validMask[0] = cv::Mat(480, 640, CV_8UC1, cv::Scalar(255));
        engine->RunTest(0, w);
        QCOMPARE(view->updates, 2);
    }

    // Colour cameras are judged on the grey (or hue) conversion of the frame.
    void colourCamera()
    {
        gisColor = 1;
        gisGrayHue = 1;
        MakeView(320, 240, true);
        cv::Mat rgb(240, 320, CV_8UC3, cv::Scalar(200, 200, 200));
        rgb.copyTo(cv::Mat(240, 320, CV_8UC3, view->takeTemplateSlot(0, 0)));
        view->templateValid[0][0] = 1;
        view->templateCount[0] = 1;
        const int j = AddRect(0, kAlgBlackArea, cv::Rect(50, 50, 100, 100), 50, 100);
        auto engine = Engine();
        rgb(cv::Rect(60, 60, 20, 20)).setTo(cv::Scalar(0, 0, 0));
        rgb.copyTo(cv::Mat(240, 320, CV_8UC3, view->inspectImage.data()));
        engine->Run(0);
        QCOMPARE(view->regionValue[0][j], 361);
        QVERIFY(!view->detectOK);
    }

    // A colour camera judging hue with a similarity region over grey steel and
    // a bronze plate: good frames are OK, a coloured part left on either is NG.
    void colourHueSimilarity_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("noise");
        QTest::addColumn<int>("objectX");
        QTest::addColumn<double>("balance0");   // the white balance's gains of bytes 0 and 2
        QTest::addColumn<double>("balance2");
        QTest::addColumn<bool>("ok");
        QTest::newRow("same") << 1.0 << 2.0 << -1 << 1.0 << 1.0 << true;
        QTest::newRow("darker 15%") << 0.85 << 2.0 << -1 << 1.0 << 1.0 << true;
        QTest::newRow("brighter 15%") << 1.15 << 2.0 << -1 << 1.0 << 1.0 << true;
        QTest::newRow("noise 8") << 1.0 << 8.0 << -1 << 1.0 << 1.0 << true;
        QTest::newRow("part on grey steel") << 1.0 << 2.0 << 100 << 1.0 << 1.0 << false;
        QTest::newRow("part on bronze") << 1.0 << 2.0 << 220 << 1.0 << 1.0 << false;
        // Judged as grey judging takes a gain: the steel's faint tint turns
        // with the balance, and is not a part.
        QTest::newRow("white balance, byte 0 -8%, byte 2 +8%") << 1.0 << 2.0 << -1 << 0.92 << 1.08 << true;
        QTest::newRow("white balance, byte 0 +6%, byte 2 -5%") << 1.0 << 2.0 << -1 << 1.06 << 0.95 << true;
        QTest::newRow("white balance and brighter") << 1.1 << 2.0 << -1 << 1.05 << 0.93 << true;
        QTest::newRow("part on grey steel under white balance") << 1.0 << 2.0 << 100 << 0.93 << 1.07 << false;
        QTest::newRow("part on bronze under white balance") << 1.0 << 2.0 << 220 << 1.06 << 0.94 << false;
    }
    void colourHueSimilarity()
    {
        QFETCH(double, gain);
        QFETCH(double, noise);
        QFETCH(int, objectX);
        QFETCH(double, balance0);
        QFETCH(double, balance2);
        QFETCH(bool, ok);
        gisColor = 1;
        gisGrayHue = 0;
        MakeView(320, 240, true);
        // Grey steel left (hue noise), bronze right; bytes in the buffer's order.
        const cv::Mat grey = synth::Scene(320, 240, 9);
        cv::Mat scene(240, 320, CV_8UC3);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const double g = 40 + 0.7 * grey.at<uchar>(y, x);
                scene.at<cv::Vec3b>(y, x) = x < 160 ? cv::Vec3b(uchar(g + 3), uchar(g), uchar(g))
                                                    : cv::Vec3b(uchar(0.55 * g), uchar(0.85 * g), uchar(1.2 * g));
            }
        auto toBuffer = [](const cv::Mat& bytes3, uchar* dst) {
            bytes3.copyTo(cv::Mat(bytes3.size(), CV_8UC3, dst));
        };
        for (int k = 0; k < 3; ++k) {
            toBuffer(synth::Noisy(scene, 2.0, 50 + k), view->takeTemplateSlot(0, k));
            view->templateValid[0][k] = 1;
        }
        view->templateCount[0] = 3;
        const int j = AddRect(0, kAlgSimilarity, cv::Rect(20, 20, 280, 200), 80);
        auto engine = Engine();
        cv::Mat frame;
        scene.convertTo(frame, CV_32FC3, gain);
        if (objectX >= 0)
            cv::circle(frame, cv::Point(objectX, 120), 10, cv::Scalar(40, 160, 60), cv::FILLED, cv::LINE_AA);
        cv::multiply(frame, cv::Scalar(balance0, 1.0, balance2), frame);
        frame.convertTo(frame, CV_8UC3);
        toBuffer(synth::Noisy(frame, noise, 7), view->inspectImage.data());
        engine->Run(0);
        QVERIFY2(view->detectOK == ok, qPrintable(QString::number(view->regionValue[0][j])));
        QCOMPARE(view->regionValue[0][j] >= 80, ok);
    }

    // Hue judging on dark, weakly coloured ground (levels 16-60, a few
    // levels of colour): a part that differs from it in hue alone is NG,
    // with or without a change of white balance; the balance alone is OK.
    void colourHueOnDarkGround_data()
    {
        QTest::addColumn<double>("balance0");
        QTest::addColumn<double>("balance2");
        QTest::addColumn<bool>("part");
        QTest::newRow("same") << 1.0 << 1.0 << false;
        QTest::newRow("white balance, byte 0 -8%, byte 2 +8%") << 0.92 << 1.08 << false;
        QTest::newRow("white balance, byte 0 +8%, byte 2 -8%") << 1.08 << 0.92 << false;
        QTest::newRow("part of a hue alone") << 1.0 << 1.0 << true;
        QTest::newRow("part of a hue alone under white balance") << 0.93 << 1.07 << true;
    }
    void colourHueOnDarkGround()
    {
        QFETCH(double, balance0);
        QFETCH(double, balance2);
        QFETCH(bool, part);
        gisColor = 1;
        gisGrayHue = 0;
        MakeView(320, 240, true);
        const cv::Mat grey = synth::Scene(320, 240, 31);
        cv::Mat scene(240, 320, CV_32FC3);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const float g = 12.f + 0.2f * grey.at<uchar>(y, x);
                scene.at<cv::Vec3f>(y, x) = cv::Vec3f(g, 1.08f * g, 0.88f * g);
            }
        const auto toBuffer = [](const cv::Mat& f, uchar* dst) {
            f.convertTo(cv::Mat(f.size(), CV_8UC3, dst), CV_8UC3);
        };
        for (int k = 0; k < 3; ++k) {
            toBuffer(synth::Noisy(scene, 1.5, 60 + k), view->takeTemplateSlot(0, k));
            view->templateValid[0][k] = 1;
        }
        view->templateCount[0] = 3;
        const int j = AddRect(0, kAlgSimilarity, cv::Rect(20, 20, 280, 200), 80);
        auto engine = Engine();
        cv::Mat frame = scene.clone();
        if (part) {
            // Its three levels' mean is the ground's: the same grey, another colour.
            cv::Mat disc = cv::Mat::zeros(frame.size(), CV_8UC1);
            cv::circle(disc, cv::Point(150, 110), 14, cv::Scalar(255), cv::FILLED);
            cv::add(frame, cv::Scalar(9, -9, 0), frame, disc);
        }
        cv::multiply(frame, cv::Scalar(balance0, 1.0, balance2), frame);
        toBuffer(synth::Noisy(frame, 1.5, 8), view->inspectImage.data());
        engine->Run(0);
        QVERIFY2(view->detectOK == !part, qPrintable(QString::number(view->regionValue[0][j])));
    }
};

QTEST_MAIN(TstCammerRecong)
#include "tst_cammerrecong.moc"
