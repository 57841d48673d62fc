// The cameras of a stage judged side by side on worker threads give exactly
// what judging them one after another on the GUI thread gives: the same
// verdicts, region results, region reports in the same order, records,
// result codes, cycle reports and outputs. Meanwhile the GUI thread goes on:
// it takes touches while the cameras are judged.
#include "colorbutton.h"
#include "drawroiwidget.h"
#include "inputgate.h"
#include "logcapture.h"
#include "panelfixture.h"
#include "panelrecords.h"
#include "sidebysidejudging.h"
#include "enginesinks.h"
#include "network.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSemaphore>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

using namespace panel;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
constexpr int kCameras = 4;
constexpr int kMostCameras = 8;
constexpr int kStage = 1;

// Regions of stage 1 in image pixels: algorithm, rectangle, para1, para2.
struct Region {
    int func;
    QRect image;
    int para1;
    int para2;
};
const QList<Region> kRegions = {
    {0, QRect(QPoint(10, 10), QPoint(69, 49)), 25, 100},
    {0, QRect(QPoint(90, 10), QPoint(149, 49)), 25, 100},
    {0, QRect(QPoint(10, 70), QPoint(69, 109)), 25, 100},
    {4, QRect(QPoint(90, 70), QPoint(149, 109)), 25, 100000},
};

// Whether each of the engine's judgement lines was logged on the GUI thread.
QList<bool> judgedOnGuiThread()
{
    QList<bool> onGui;
    for (const LogCapture::Line& line : LogCapture::with("pCamRecong Run start"))
        onGui << line.guiThread;
    return onGui;
}

} // namespace

class TstSideBySide : public QObject, public WindowFixture {
    Q_OBJECT

    int cameras = kCameras;

    struct Outcome {
        QVector<int> verdicts; // per camera: detectOK, then per region regionOK, value, boxes
        QStringList reported;  // region results in the order they were queued
        QStringList records;
        QStringList cycleReports;
        int word = -1;
        int screenState = -1;
        QVector<int> resultStates;
        // per camera: NG frames kept for the stage, the last one being the
        // judged frame byte for byte, and no spare copy left behind
        QVector<int> ngKept;
    };

    void writeRegions(bool withError)
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const double sx = double(screen.width()) / kW, sy = double(screen.height()) / kH;
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "regions");
        db.setDatabaseName(folder->root + "/PARAM.db");
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (int c = 0; c < cameras; ++c) {
            QList<Region> regions = kRegions;
            if (withError && c == 2)
                regions << Region{12, QRect(QPoint(70, 50), QPoint(89, 69)), 0, 0}; // no such algorithm
            const QString table = QStringLiteral("cammer%1").arg(c);
            q.exec(QStringLiteral("DELETE FROM %1").arg(table));
            q.exec(QStringLiteral("INSERT INTO %1 VALUES('detect%2','%3 0 0 0 0 0 0 0 0')").arg(table).arg(kStage).arg(regions.size()));
            for (int j = 0; j < regions.size(); ++j) {
                const Region& r = regions[j];
                const QRect d(QPoint(int(r.image.left() * sx + 0.5), int(r.image.top() * sy + 0.5)),
                              QPoint(int(r.image.right() * sx + 0.5), int(r.image.bottom() * sy + 0.5)));
                QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 VALUES('ROI%2-%3','3 %4 %5 %6 1 %7 0 %8 %9 %10 %11 ')")
                                   .arg(table).arg(kStage).arg(j).arg(r.para1).arg(r.para2).arg(r.func).arg(j % 4)
                                   .arg(d.left()).arg(d.top()).arg(d.right()).arg(d.bottom())));
            }
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("regions");
    }

    static void paintMould(int camera, const QList<int>& blobs, const CammerSingleton& store)
    {
        FakeCameraState& cam = FakeCamera::state(camera);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                cam.frame[size_t(y * kW + x)] = uchar(60 + ((x / 4 + y / 4) % 2) * 60);
        for (int j : blobs) {
            const QPoint c = store.roiRect[kStage][j].imageRect.center();
            for (int y = c.y() - 6; y <= c.y() + 6; ++y)
                for (int x = c.x() - 6; x <= c.x() + 6; ++x)
                    cam.frame[size_t(y * kW + x)] = 255;
        }
    }

    // A window on four cameras that learnt the clean mould as stage 1's
    // template, detecting.
    void trainedWindow(bool sideBySide, bool withError)
    {
        openFolder();
        writeRegions(withError);
        folder->editParams([](WizardPara& p) {
            p.tempNum = 10;
            p.machineMode = MachineMode::Standard;
            p.reCheckNum = 0;
            p.picNumOK = 5;
            p.picNumNG = 5;
        });
        openWindow(cameras, kW, kH);
        w->judgeSideBySide = sideBySide;
        for (int c = 0; c < cameras; ++c) {
            CammerWidget* v = w->cammerWidget[c];
            paintMould(c, {}, *v->savedStore);
            v->UpdateImage();
            v->SaveReTrainImage(kStage);
            v->RebuildModels(kStage);
        }
        w->StartDetect();
        w->curStage = kStage;
    }

    // That window, then one inspection of stage 1 on frames with `blobs`
    // (per camera, the regions with a part left in them).
    Outcome inspect(bool sideBySide, bool withError, const QList<QList<int>>& blobs)
    {
        Outcome out;
        trainedWindow(sideBySide, withError);
        for (int c = 0; c < kCameras; ++c)
            paintMould(c, blobs.value(c), *w->cammerWidget[c]->savedStore);
        QStringList reported;
        engineSinks().allowSend = [] { return 1; };
        engineSinks().queueRegionResult = [&reported](const param_roi& r) {
            reported << QStringLiteral("%1/%2/%3/%4/%5/%6").arg(r.camera).arg(r.roiId).arg(r.algorithmType).arg(r.algorithmResult).arg(r.algorithmPremax).arg(r.stillOk);
        };
        QStringList cycleReports;
        connect(QAM_NETMN::getInstance(), &QAM_NETMN::reportMade, this, [&cycleReports](const QString& path, const QJsonObject& body) {
            if (path.endsWith("detectonceinfo"))
                cycleReports << (body.value("result").toBool() ? "ok" : "ng");
        });
        const int recordsBefore = recordTexts().size();
        LogCapture log;
        log.start(true);
        for (int c = 0; c < kCameras; ++c)
            w->resultState[c][kStage] = 1;
        // The stage's trigger: frames from now on are fresh.
        w->frameFreshness.setTriggerSerial(kStage & 1, CammerWidget::lastFrameSerial());
        w->countdown[kStage] = 0;
        w->TimerUp(kStage);
        // Side by side, the verdict comes when the last worker has ended,
        // by the event loop: never inside the call that started the judging.
        const bool appliedInCall = !w->judgingSideBySide();
        const bool applied = QTest::qWaitFor([this] { return !w->judgingSideBySide(); }, 30000);
        log.stop();
        disconnect(QAM_NETMN::getInstance(), nullptr, this, nullptr);
        engineSinks().allowSend = nullptr;
        engineSinks().queueRegionResult = nullptr;

        for (int c = 0; c < kCameras; ++c) {
            CammerWidget* v = w->cammerWidget[c];
            out.verdicts << v->detectOK;
            for (int j = 0; j < v->savedStore->roiNum[kStage]; ++j)
                out.verdicts << v->regionOK[kStage][j] << v->regionValue[kStage][j] << v->defectBoxes[kStage][j][0][0];
            out.resultStates << w->resultState[c][kStage];
            const int kept = v->ngHistoryCount[kStage];
            out.ngKept << kept
                       << (kept > 0 && v->ngHistory[kStage][(kept - 1) % 3] == v->inspectImage
                           && !v->inspectImage.empty())
                       << v->ngJudged.empty();
        }
        out.reported = reported;
        out.records = recordTexts().mid(recordsBefore);
        out.cycleReports = cycleReports;
        out.word = outputs();
        out.screenState = w->screenState;
        // Judged on worker threads side by side, on the GUI thread otherwise.
        const QList<bool> onGui = judgedOnGuiThread();
        if (onGui.size() != kCameras)
            qWarning("%d judgements logged", int(onGui.size()));
        const bool offThread = std::all_of(onGui.begin(), onGui.end(), [](bool gui) { return !gui; });
        const bool onThread = std::none_of(onGui.begin(), onGui.end(), [](bool gui) { return !gui; });
        if (onGui.size() != kCameras || (sideBySide ? !offThread : !onThread))
            out.word = -2; // fails the comparison below
        if (!applied || appliedInCall != !sideBySide)
            out.word = -3;
        stop();
        return out;
    }

private slots:
    void initTestCase() { initProcess(); }
    void cleanup()
    {
        cameras = kCameras;
        qInstallMessageHandler(nullptr);
        stop();
    }

    void sameAsOneAfterAnother_data()
    {
        QTest::addColumn<bool>("withError");
        QTest::addColumn<QString>("parts");
        QTest::newRow("clean mould") << false << "-;-;-;-";
        QTest::newRow("part under camera 2") << false << "-;1;-;-";
        QTest::newRow("parts under cameras 1 and 4") << false << "0,2;-;-;1";
        QTest::newRow("region error on camera 3") << true << "-;-;-;-";
        QTest::newRow("region error and parts") << true << "2;-;0;0,1,2";
    }
    void sameAsOneAfterAnother()
    {
        QFETCH(bool, withError);
        QFETCH(QString, parts);
        QList<QList<int>> blobs;
        for (const QString& camera : parts.split(';')) {
            QList<int> list;
            for (const QString& j : camera.split(',', Qt::SkipEmptyParts))
                if (j != "-")
                    list << j.toInt();
            blobs << list;
        }
        const Outcome serial = inspect(false, withError, blobs);
        QVERIFY(serial.word >= 0);
        const Outcome side = inspect(true, withError, blobs);
        QVERIFY2(side.word != -2, "the side-by-side inspection did not judge on worker threads");
        QVERIFY2(side.word != -3, "the side-by-side verdict was applied inside the call that began it, or never");
        QCOMPARE(side.verdicts, serial.verdicts);
        QCOMPARE(side.reported, serial.reported);
        QCOMPARE(side.records, serial.records);
        QCOMPARE(side.cycleReports, serial.cycleReports);
        QCOMPARE(side.word, serial.word);
        QCOMPARE(side.screenState, serial.screenState);
        QCOMPARE(side.resultStates, serial.resultStates);
        QCOMPARE(side.ngKept, serial.ngKept);
        // The rows mean what they say: an NG where a part was left or a
        // region failed, and an OK otherwise.
        const bool anyNG = withError || parts.contains(QRegularExpression("\\d"));
        QCOMPARE(serial.cycleReports, QStringList{anyNG ? "ng" : "ok"});
        QCOMPARE(serial.records.filter("REG RUN ERROR").size(), withError ? 1 : 0);
        QCOMPARE(serial.reported.size(), kCameras * kRegions.size());
        // Each NG camera keeps the frame it was judged on; an OK one keeps none.
        for (int c = 0; c < kCameras; ++c) {
            const bool ng = serial.ngKept[3 * c] > 0;
            QCOMPARE(serial.ngKept.mid(3 * c, 3), ng ? QVector<int>({1, 1, 1}) : QVector<int>({0, 0, 1}));
        }
        QCOMPARE(serial.ngKept.count(1) > kCameras, anyNG);
    }

    // The video copier converts the window's picture all the time; the
    // side-by-side judging must not change OpenCV's threads under it,
    // whatever the number of cameras judged together.
    void videoConversionDuringJudging()
    {
        trainedWindow(true, false);

        const int threads = cv::getNumThreads();
        std::atomic<bool> stop{false};
        std::atomic<int> conversions{0};
        std::thread copier([&] {
            cv::Mat bgra(1080, 1920, CV_8UC4, cv::Scalar(30, 90, 150, 255));
            cv::Mat i420;
            while (!stop.load()) {
                cv::cvtColor(bgra, i420, cv::COLOR_BGRA2YUV_I420);
                ++conversions;
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(conversions.load() > 0, 10000);
        // Batches of changing sizes until the copier has converted a good
        // number of frames meanwhile.
        const QList<QList<int>> batches = {{0, 1}, {0, 1, 2, 3}, {1, 2, 3}, {2, 3}, {0, 1, 2, 3}, {0, 2}, {0, 1, 2}};
        LogCapture log;
        log.start(true);
        const int convertedBefore = conversions.load();
        int judged = 0;
        QElapsedTimer spent;
        spent.start();
        while (conversions.load() - convertedBefore < 20 && spent.elapsed() < 20000) {
            for (const QList<int>& batch : batches) {
                w->frameFreshness.setTriggerSerial(kStage & 1, CammerWidget::lastFrameSerial());
                w->JudgeAhead(batch, kStage);
                judged += batch.size();
            }
        }
        log.stop();
        const int convertedMeanwhile = conversions.load() - convertedBefore;
        stop = true;
        copier.join();
        QCOMPARE(cv::getNumThreads(), threads);
        QVERIFY2(convertedMeanwhile >= 20, qPrintable(QString::number(convertedMeanwhile)));
        const QList<bool> onGui = judgedOnGuiThread();
        QCOMPARE(onGui.size(), judged);
        QVERIFY(std::none_of(onGui.begin(), onGui.end(), [](bool gui) { return gui; }));
    }

    // A camera whose frame was not fresh when the others' judging began,
    // and is by their end, is judged in its turn as the serial cycle would
    // judge it: on a worker too, so that the verdict never judges on the GUI
    // thread. Its part left behind makes the stage NG.
    void lateFrameJudgedOnAWorker()
    {
        trainedWindow(true, false);
        for (int c = 0; c < kCameras; ++c)
            paintMould(c, c == 2 ? QList<int>{1} : QList<int>{}, *w->cammerWidget[c]->savedStore);
        FakeCameraState& late = FakeCamera::state(2);
        late.always = false;
        late.newFrame = false;
        QSemaphore entered, gate;
        w->sideBySide().beforeJudging = [&](int) {
            entered.release();
            gate.tryAcquire(1, 30000);
        };
        QStringList cycleReports;
        connect(QAM_NETMN::getInstance(), &QAM_NETMN::reportMade, this, [&cycleReports](const QString& path, const QJsonObject& body) {
            if (path.endsWith("detectonceinfo"))
                cycleReports << (body.value("result").toBool() ? "ok" : "ng");
        });
        for (int c = 0; c < kCameras; ++c)
            w->resultState[c][kStage] = 1;
        LogCapture log;
        log.start(true);
        w->frameFreshness.setTriggerSerial(kStage & 1, CammerWidget::lastFrameSerial());
        w->countdown[kStage] = 0;
        w->stageTimer[kStage]->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(entered.available() >= qMin(kCameras - 1, QThread::idealThreadCount()), 20000);
        QVERIFY(w->judgingSideBySide());
        QVERIFY(!w->sideBySide().judging(2));
        late.newFrame = true; // camera 3's frame comes while the others are judged
        gate.release(kCameras);
        QTRY_VERIFY_WITH_TIMEOUT(!w->judgingSideBySide(), 30000);
        log.stop();
        disconnect(QAM_NETMN::getInstance(), nullptr, this, nullptr);

        QCOMPARE(entered.available(), kCameras);
        const QList<bool> onGui = judgedOnGuiThread();
        QCOMPARE(onGui.size(), kCameras);
        QVERIFY(std::none_of(onGui.begin(), onGui.end(), [](bool gui) { return gui; }));
        QVERIFY(LogCapture::with("the stage is NG").isEmpty());
        for (int c = 0; c < kCameras; ++c)
            QVERIFY2(w->cammerWidget[c]->detectOK == (c != 2), qPrintable(QString::number(c)));
        QVERIFY(!w->cammerWidget[2]->regionOK[kStage][1]);
        QCOMPARE(cycleReports, QStringList{"ng"});
        QCOMPARE(w->screenState, ScreenState::Alarm);
    }

    // While a worker judges a view, the view's alarm blink goes on with the
    // verdict the view paints, the one held when the judging began, and
    // never reads the verdict the worker is writing (under ThreadSanitizer
    // that read is a race: the worker waits for the blinks without ordering
    // them before its judgement, as a free-running timer would).
    void alarmBlinkReadsTheHeldVerdict()
    {
        trainedWindow(true, false);
        CammerWidget* v = w->cammerWidget[0];
        v->detectOK = false; // the last verdict was NG: its alarm blinks
        v->blinkPhase = 0;
        QSemaphore entered;
        std::atomic<bool> blinked{false};
        w->sideBySide().beforeJudging = [&](int camera) {
            if (camera != 0)
                return;
            entered.release();
            QDeadlineTimer deadline(30000);
            while (!blinked.load(std::memory_order_relaxed) && !deadline.hasExpired())
                QThread::yieldCurrentThread();
        };
        for (int c = 0; c < kCameras; ++c)
            w->resultState[c][kStage] = 1;
        w->frameFreshness.setTriggerSerial(kStage & 1, CammerWidget::lastFrameSerial());
        w->countdown[kStage] = 0;
        w->stageTimer[kStage]->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(entered.available() > 0, 20000);
        QVERIFY(w->judgingSideBySide());
        QVERIFY(v->frameHeld);
        // Two blinks of the NG held while camera 1 is judged.
        v->alarmTimer->start(5);
        QTRY_COMPARE_WITH_TIMEOUT(v->blinkPhase, 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(v->blinkPhase, 0, 10000);
        QVERIFY(v->alarmTimer->isActive());
        blinked.store(true, std::memory_order_relaxed);
        QTRY_VERIFY_WITH_TIMEOUT(!w->judgingSideBySide(), 30000);
        QVERIFY(v->detectOK); // the clean mould, judged OK
    }

    // A touch on a view while eight cameras are judged is taken at once, by
    // the event loop, and the verdict follows when the judging ends. The
    // workers wait at the hook until the touch is seen (or 30 s pass, which
    // fails the test: a GUI thread that waited for them would take it then).
    void touchTakenWhileEightCamerasAreJudged()
    {
        cameras = kMostCameras;
        trainedWindow(true, false);
        QCOMPARE(numCamera, kMostCameras);
        QCOMPARE(w->showCamera, kMostCameras); // tiled
        for (int c = 0; c < kMostCameras; ++c)
            paintMould(c, {}, *w->cammerWidget[c]->savedStore);
        QSemaphore entered, gate;
        w->sideBySide().beforeJudging = [&](int) {
            entered.release();
            gate.tryAcquire(1, 30000);
        };
        for (int c = 0; c < kMostCameras; ++c)
            w->resultState[c][kStage] = 1;
        w->frameFreshness.setTriggerSerial(kStage & 1, CammerWidget::lastFrameSerial());
        w->countdown[kStage] = 0;
        const int wordBefore = outputs();
        // The stage's delay ends on the event loop, as in production.
        w->stageTimer[kStage]->start(0);
        const int workers = qMin(kMostCameras, QThread::idealThreadCount());
        QTRY_VERIFY_WITH_TIMEOUT(entered.available() >= workers, 20000);
        QVERIFY(w->judgingSideBySide());

        // A tap on camera 3's view, delivered by the event loop: it enlarges
        // that view.
        QWidget* view = w->cammerWidget[2];
        const QPoint at(view->width() / 2, view->height() / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(view, new QMouseEvent(type, QPointF(at), view->mapToGlobal(at), Qt::LeftButton,
                                                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                              Qt::NoModifier));
        QTRY_COMPARE_WITH_TIMEOUT(w->showCamera, 2, 20000);
        // Taken before the judging ended: nothing of the verdict yet.
        QVERIFY(w->judgingSideBySide());
        QCOMPARE(w->screenState, ScreenState::Live);
        QCOMPARE(outputs(), wordBefore);

        gate.release(kMostCameras);
        QTRY_VERIFY_WITH_TIMEOUT(!w->judgingSideBySide(), 30000);
        QCOMPARE(entered.available(), kMostCameras);
        for (int c = 0; c < kMostCameras; ++c)
            QVERIFY2(w->cammerWidget[c]->detectOK, qPrintable(QString::number(c)));
        QCOMPARE(w->screenState, ScreenState::Verdict); // the OK verdict is shown
        QCOMPARE(outputs() & (1 << ControlPort::kClampHold), 0);
    }

    // The region editor changes what the workers read. Asked for while a
    // stage is judged, it opens when the verdict is in, the GUI thread never
    // waiting for the workers; a touch on the open editor while the next
    // stage is judged is held and takes effect after that verdict.
    void editorWaitsForTheVerdictNotTheGuiThread()
    {
        trainedWindow(true, false);
        w->accessLevel = AccessLevel::Administrator;
        w->show(); // the operator's touches come through the window
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QSemaphore entered, gate;
        w->sideBySide().beforeJudging = [&](int) {
            entered.release();
            gate.tryAcquire(1, 30000);
        };
        const int workers = qMin(kCameras, QThread::idealThreadCount());
        const auto judgeOnce = [&] {
            entered.acquire(entered.available());
            for (int c = 0; c < kCameras; ++c)
                w->resultState[c][kStage] = 1;
            w->frameFreshness.setTriggerSerial(kStage & 1, CammerWidget::lastFrameSerial());
            w->countdown[kStage] = 0;
            w->stageTimer[kStage]->start(0);
            return QTest::qWaitFor([&] { return entered.available() >= workers; }, 20000);
        };

        QVERIFY(judgeOnce());
        w->SlotAdjustArea();
        QVERIFY(w->judgingSideBySide()); // not settled by the GUI thread
        QVERIFY(!w->editorVisible());
        gate.release(kCameras);
        QTRY_VERIFY_WITH_TIMEOUT(w->editorVisible(), 30000);
        QVERIFY(!w->judgingSideBySide());
        QVERIFY(editorReady(w->drawROIWidget));
        QCOMPARE(w->screenState, ScreenState::Resample);
        QCOMPARE(w->drawROIWidget->isDrawPage, 0);

        QVERIFY(judgeOnce());
        QVERIFY(w->judgingSideBySide());
        QWidget* button = w->drawROIWidget->btnChangeOp;
        QVERIFY(button->isVisible());
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(w, button->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(w->editorInput->waiting() > 0, 20000); // the touch is held
        QVERIFY(w->judgingSideBySide());
        QCOMPARE(w->drawROIWidget->isDrawPage, 0);
        gate.release(kCameras);
        QTRY_COMPARE_WITH_TIMEOUT(w->drawROIWidget->isDrawPage, 1, 30000);
        QVERIFY(!w->judgingSideBySide());
        QCOMPARE(w->editorInput->waiting(), 0);
        QVERIFY(w->editorVisible());
    }
};

QTEST_MAIN(TstSideBySide)
#include "tst_sidebyside.moc"
