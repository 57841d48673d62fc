// Pictures of the region editor for the operator's eye: each shape kind
// being drawn, the region panel open, and the editor in Japanese. Written
// to <build>/screenshots; run under Xvfb at 1920x1080 to see them at the
// panel's size. The checks only make sure something was painted.
#include "panelfixture.h"
#include "touch.h"
#include "slider.h"
#include "colorbutton.h"
#include "drawroiwidget.h"
#include "panelstyle.h"

#include <QtTest>
#include <cmath>

using namespace panel;

namespace {

// Builds the path of a picture under the build directory's screenshots folder, creating that
// folder first; mkpath also succeeds when the folder already exists, so every call can make it.
QString shot(const QString& name)
{
    QDir().mkpath(QStringLiteral(MP_BINARY_DIR "/screenshots"));
    return QStringLiteral(MP_BINARY_DIR "/screenshots/") + name;
}

// More than one colour in the picture: something was painted.
bool painted(const QImage& image)
{
    // Only a grid of every seventh pixel in each direction is compared against the top-left pixel,
    // so a change that falls wholly between grid points still counts as unpainted.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

class TstEditorScreenshots : public QObject {
    Q_OBJECT

    Folder* folder = nullptr;
    MoJuWizard* w = nullptr;

    // The language the window starts in is a stored parameter.
    void storeLanguage(int language)
    {
        {
            // A named connection leaves the default connection alone, and the inner block ends
            // db's lifetime before removeDatabase, which Qt needs so that no handle to the
            // connection is still alive when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "language");
            db.setDatabaseName(folder->root + "/PARAM.db");
            QVERIFY(db.open());
            WizardPara p;
            int stored = 1;
            // The stored parameters are read into p first, so the save writes the loaded values
            // back together with the chosen language.
            ParamStore::load(p, db, stored);
            QVERIFY(ParamStore::save(p, db, language));
            db.close();
        }
        QSqlDatabase::removeDatabase("language");
    }

    // Order matters: gLan, the parameters and the stored language are all in place before the
    // window is built, and the QCOMPARE checks the window started in that language. The window is
    // then shown full screen and exposed before the editor is opened for stage 0 in the Resample
    // state.
    void open(int language)
    {
        gLan = language;
        folder = new Folder;
        QVERIFY(folder->ok());
        folder->editParams([](WizardPara& p) {
            p.machineMode = MachineMode::Standard;
            p.isDetectUsed[0] = 1;
            p.isDetectUsed[1] = 1;
            p.isSpotUsed = 1;
            p.isRegionKernel = 1;
            p.isThimblePulse = 1;
        });
        storeLanguage(language);
        // One fake camera of 640x480, so only cammerWidget[0] is used by these tests.
        FakeCamera::install(1, 640, 480);
        w = buildWindow();
        QCOMPARE(gLan, language);
        // Grabbing before the window is exposed would capture it before it has its full-screen
        // size.
        w->showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->screenState = ScreenState::Resample;
        w->curStage = 0;
        w->drawROIWidget->Reset(true);
        QVERIFY(editorReady(w->drawROIWidget));
    }

    // Pending paint events are flushed before the grab, and the grabbed image is returned so the
    // caller checks what was captured, not the file.
    QImage save(const QString& name)
    {
        QApplication::processEvents();
        const QImage image = w->grab().toImage();
        image.save(shot(name));
        return image;
    }

private slots:
    void initTestCase() { initProcess(); }
    // gLan goes back to 1, English, for the next test, since open sets it per row.
    void cleanup()
    {
        destroyWindow(w);
        delete folder;
        folder = nullptr;
        gLan = 1;
    }

    void shapes_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        // Language numbers follow the rows here and below: 0 Chinese, 1 English, 2 Traditional
        // Chinese, 3 Japanese.
        QTest::newRow("English") << 1 << "editor-shapes-en.png";
        QTest::newRow("Japanese") << 3 << "editor-shapes-ja.png";
    }
    void shapes()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        open(language);
        CammerWidget* v = w->cammerWidget[0];
        const int W = v->width(), H = v->height();
        DrawROIWidget* e = w->drawROIWidget;
        // Presses at a, then moves in four quarter steps to b; for a=(10,10) and b=(50,30), step 2
        // is (10,10)+(40,20)*2/4=(30,20). With finish false the button stays down and the shape is
        // left mid-drag.
        auto drag = [&](QPoint a, QPoint b, bool finish) {
            sendTouch(v, QEvent::MouseButtonPress, a, Qt::LeftButton);
            for (int i = 1; i <= 4; ++i)
                sendTouch(v, QEvent::MouseMove, a + (b - a) * i / 4, Qt::LeftButton);
            if (finish)
                sendTouch(v, QEvent::MouseButtonRelease, b, Qt::NoButton);
        };
        QTest::mouseClick(e->btnDrawRect, Qt::LeftButton);
        drag(QPoint(W / 10, H / 10), QPoint(W / 4, H / 3), true);
        QTest::mouseClick(e->btnDrawCircle, Qt::LeftButton);
        drag(QPoint(W / 3, H / 10), QPoint(W / 2, H / 3), true);
        QTest::mouseClick(e->btnDrawPolygon, Qt::LeftButton);
        // Each polygon vertex is a tap, a press and a release at the same point; the second click
        // on the polygon button closes the shape, giving three regions: rectangle, circle and
        // polygon.
        for (QPoint p : {QPoint(W / 10, H / 2), QPoint(W / 4, H / 2), QPoint(W / 5, 2 * H / 3)}) {
            sendTouch(v, QEvent::MouseButtonPress, p, Qt::LeftButton);
            sendTouch(v, QEvent::MouseButtonRelease, p, Qt::NoButton);
        }
        QTest::mouseClick(e->btnDrawPolygon, Qt::LeftButton);
        QCOMPARE(v->editStore->roiNum[w->editDetect], 3);
        // A rectangle being dragged open, not yet released.
        QTest::mouseClick(e->btnDrawRect, Qt::LeftButton);
        // Left unreleased so the picture shows a rectangle being dragged open.
        drag(QPoint(W / 2, H / 2), QPoint(2 * W / 3, 3 * H / 4), false);
        QVERIFY(painted(save(name)));
        // Released only after the picture is saved, so the press does not stay open into cleanup.
        sendTouch(v, QEvent::MouseButtonRelease, QPoint(2 * W / 3, 3 * H / 4), Qt::NoButton);
    }

    void drawingEachShape_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        // The mode numbers only choose a branch of the switch below: 1 rectangle, 4 circle, 2
        // polygon, anything else free hand.
        QTest::newRow("rectangle") << 1 << "editor-drawing-rectangle.png";
        QTest::newRow("circle") << 4 << "editor-drawing-circle.png";
        QTest::newRow("polygon") << 2 << "editor-drawing-polygon.png";
        QTest::newRow("free hand") << 3 << "editor-drawing-freehand.png";
    }
    void drawingEachShape()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        open(1);
        CammerWidget* v = w->cammerWidget[0];
        DrawROIWidget* e = w->drawROIWidget;
        const int W = v->width(), H = v->height();
        const QPoint a(W / 5, H / 5), b(W / 2, H / 2);
        switch (mode) {
        case 1:
        case 4:
            QTest::mouseClick(mode == 1 ? e->btnDrawRect : e->btnDrawCircle, Qt::LeftButton);
            sendTouch(v, QEvent::MouseButtonPress, a, Qt::LeftButton);
            // A press and one move with no release, so the shape is painted while still being
            // drawn.
            sendTouch(v, QEvent::MouseMove, b, Qt::LeftButton);
            break;
        case 2:
            QTest::mouseClick(e->btnDrawPolygon, Qt::LeftButton);
            // Four taps and no second click on the button, so the polygon stays open in the
            // picture.
            for (QPoint p : {a, QPoint(b.x(), a.y()), b, QPoint(a.x() + 40, b.y())}) {
                sendTouch(v, QEvent::MouseButtonPress, p, Qt::LeftButton);
                sendTouch(v, QEvent::MouseButtonRelease, p, Qt::NoButton);
            }
            break;
        default:
            QTest::mouseClick(e->btnDrawHand, Qt::LeftButton);
            sendTouch(v, QEvent::MouseButtonPress, a, Qt::LeftButton);
            for (int i = 0; i <= 40; ++i) {
                // t runs from 0 to about 2π in 41 steps; x follows cos(t) and y follows sin(2t), a
                // figure-eight. At i=10, t≈1.571, so x≈W/3 and y≈H/3+H/6·sin(3.14)≈H/3.
                const double t = i / 40.0 * 6.283;
                sendTouch(v, QEvent::MouseMove, QPoint(int(W / 3 + W / 8 * std::cos(t)), int(H / 3 + H / 6 * std::sin(2 * t))),
                     Qt::LeftButton);
            }
            break;
        }
        QVERIFY(painted(save(name)));
    }

    void panelOpen_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("clicks"); // on the algorithm button
        QTest::addColumn<QString>("name");
        QTest::newRow("spot (first algorithm)") << 1 << 0 << "editor-panel-spot.png";
        QTest::newRow("spot, Chinese") << 0 << 0 << "editor-panel-spot-zh.png";
        QTest::newRow("next algorithm, Japanese") << 3 << 1 << "editor-panel-next-ja.png";
    }
    void panelOpen()
    {
        QFETCH(int, language);
        QFETCH(int, clicks);
        QFETCH(QString, name);
        open(language);
        CammerWidget* v = w->cammerWidget[0];
        DrawROIWidget* e = w->drawROIWidget;
        const int W = v->width(), H = v->height();
        QTest::mouseClick(e->btnDrawRect, Qt::LeftButton);
        sendTouch(v, QEvent::MouseButtonPress, QPoint(W / 4, H / 5), Qt::LeftButton);
        sendTouch(v, QEvent::MouseMove, QPoint(W / 2, H / 3), Qt::LeftButton);
        sendTouch(v, QEvent::MouseButtonRelease, QPoint(W / 2, H / 3), Qt::NoButton);
        // The algorithm of the first region, taken so the check below can tell whether the button
        // clicks changed it; with zero clicks it must stay the same.
        const int first = v->editStore->roiFunc[w->editDetect][0];
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(v->BtnFunc, Qt::LeftButton);
        QCOMPARE(v->editStore->roiFunc[w->editDetect][0] != first, clicks > 0);
        QVERIFY(!v->BtnFunc->isHidden());
        QVERIFY(!v->BtnMoveT->isHidden());
        QVERIFY(painted(save(name)));
    }

    // A region drawn along the bottom edge, where the move buttons stand:
    // its panel and the move buttons go above it, in the four languages.
    void panelOfARegionAtTheBottomEdge_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Chinese") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Traditional Chinese") << 2;
        QTest::newRow("Japanese") << 3;
    }
    void panelOfARegionAtTheBottomEdge()
    {
        QFETCH(int, language);
        open(language);
        CammerWidget* v = w->cammerWidget[0];
        DrawROIWidget* e = w->drawROIWidget;
        const int W = v->width(), H = v->height();
        QTest::mouseClick(e->btnDrawRect, Qt::LeftButton);
        // The rectangle spans from 110 pixels above the bottom to 8 pixels above it, over the
        // place where the move buttons would stand.
        sendTouch(v, QEvent::MouseButtonPress, QPoint(W / 4, H - 110), Qt::LeftButton);
        sendTouch(v, QEvent::MouseMove, QPoint(W / 2, H - 8), Qt::LeftButton);
        sendTouch(v, QEvent::MouseButtonRelease, QPoint(W / 2, H - 8), Qt::NoButton);
        QVERIFY(!v->BtnMoveT->isHidden());
        // The move buttons must have gone to the upper half, above the region.
        QVERIFY(v->BtnMoveT->y() < H / 2);
        QVERIFY(painted(save(QString("editor-panel-bottom-edge-%1.png").arg(language))));
    }

    // The title of a camera resampling while a stage's delay counts down:
    // the countdown stands after the title, in the four languages.
    void resamplingTitleWithCountdown_data() { panelOfARegionAtTheBottomEdge_data(); }
    // The editor is hidden and closed as a source so the live view of camera 0 is shown in the
    // Sampling run state. The timer is started with 60 s so it is still running during the grab.
    void resamplingTitleWithCountdown()
    {
        QFETCH(int, language);
        open(language);
        w->drawROIWidget->hide();
        w->runState = RunState::Sampling;
        gSource = EditorSource::Closed;
        w->screenState = ScreenState::Live;
        w->showCamera = 0;
        w->ChangeCammer();
        // The value of 2.5 is the countdown the title should show after its text.
        w->countdown[0] = 2.5f;
        w->stageTimer[0]->start(60000);
        w->cammerWidget[0]->update();
        const QImage image = save(QString("title-resampling-countdown-%1.png").arg(language));
        // The timer is stopped before the check, so it is stopped even when QVERIFY returns early.
        w->stageTimer[0]->stop();
        QVERIFY(painted(image));
    }
};

QTEST_MAIN(TstEditorScreenshots)
#include "tst_editorscreenshots.moc"
