// The region editor screen on a real main window: which controls each
// source shows, the alarm's access check and alarm output, record pictures,
// drawing through the editor's buttons with simulated touches and saving
// or cancelling, and "Del All ROI" keeping the ignore points until a save.
#include "modalscript.h"
#include "panelfixture.h"
#include "panelrecords.h"
#include "touch.h"
#include "cammersingleton.h"
#include "colorbutton.h"
#include "combobox.h"
#include "drawroiwidget.h"
#include "editorstagerule.h"
#include "panelstyle.h"
#include "recordpictures.h"

#include <QMouseEvent>
#include <QThreadPool>
#include <algorithm>
#include <QtTest>
#include <memory>
#include <opencv2/core.hpp>

using namespace panel;

class TstDrawRoiWidget : public QObject {
    Q_OBJECT

    Folder* folder = nullptr;
    MoJuWizard* w = nullptr;
    DrawROIWidget* e = nullptr;

    QStringList visibleControls()
    {
        const QList<QPair<QWidget*, QString>> all = {
            {e->btnShowHide, "show"}, {e->comboSource, "source"}, {e->comboCamera, "camera"},
            {e->comboDetect, "stage"}, {e->btnReturn, "end"}, {e->btnChangeOp, "op"},
            {e->btnDrawRect, "rect"}, {e->btnDrawCircle, "circle"}, {e->btnDrawPolygon, "polygon"},
            {e->btnDrawHand, "hand"}, {e->btnCopyArea, "copy"}, {e->btnDeleteROI, "del"},
            {e->btnDeleteAllROI, "delall"}, {e->btnNoCheck, "nocheck"}, {e->btnReCheck, "recheck"},
            {e->btnHelp, "help"}, {e->btnAutoChange, "auto"}, {e->btnTempLast, "last"},
            {e->btnTempNext, "next"}, {e->btnTempDelete, "tempdel"}, {e->btnAddTemp, "add"}};
        QStringList out;
        for (const auto& c : all)
            if (!c.first->isHidden())
                out << c.second;
        return out;
    }

    void build(int cameras)
    {
        FakeCamera::install(cameras, 320, 240);
        w = buildWindow();
        e = w->drawROIWidget;
    }

    // A grey template file of one value in a slot of a view's stage.
    static bool writeTemplate(CammerWidget* v, int stage, int slot, int value)
    {
        QImage picture(v->imageWidth, v->imageHeight, QImage::Format_Indexed8);
        QVector<QRgb> grey;
        for (int i = 0; i < 256; ++i)
            grey << qRgb(i, i, i);
        picture.setColorTable(grey);
        picture.fill(uint(value));
        return picture.save(v->stageFile(stage, QStringLiteral("template%1.bmp").arg(slot)), "BMP");
    }

    // The cameras whose stage holds its pictures in memory.
    QList<int> camerasHoldingStage(int stage) const
    {
        QList<int> held;
        for (int c = 0; c < numCamera; ++c)
            if (w->cammerWidget[c]->stageLoaded(stage))
                held << c;
        return held;
    }

    static bool sameMask(const cv::Mat& a, const cv::Mat& b)
    {
        return a.size() == b.size() && a.type() == b.type() && (a.empty() || cv::countNonZero(a != b) == 0);
    }

    static bool shows(CammerWidget* v, int value)
    {
        const uchar* shown = v->shownFrame();
        return shown && std::all_of(shown, shown + v->frameBytes, [value](uchar b) { return b == value; });
    }

private slots:
    void initTestCase() { initProcess(); }
    void init()
    {
        gLan = 1;
        folder = new Folder;
        QVERIFY(folder->ok());
    }
    void cleanup()
    {
        if (w)
            destroyWindow(w);
        e = nullptr;
        delete folder;
        folder = nullptr;
        gRecordPictures = RecordPictures{};
    }

    void visibility_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<QStringList>("visible");
        const QStringList tmpl{"show", "source", "stage", "end", "op", "last", "next", "tempdel"};
        const QStringList draw{"show", "source", "stage", "end", "op", "rect", "circle", "polygon", "hand",
                               "copy", "del", "delall"};
        QTest::newRow("template, 1 camera") << 1 << 0 << 0 << false << tmpl;
        QTest::newRow("drawing page") << 1 << 0 << 1 << false << draw;
        QTest::newRow("template, 3 cameras")
            << 3 << 0 << 0 << false
            << QStringList{"show", "source", "camera", "stage", "end", "op", "last", "next", "tempdel"};
        QTest::newRow("template in the alarm") << 1 << 0 << 0 << true << tmpl + QStringList{"auto"};
        QTest::newRow("live") << 1 << 1 << 0 << false << QStringList{"show", "source", "end"};
        QTest::newRow("live in the alarm, 3 cameras")
            << 3 << 1 << 0 << true
            << QStringList{"show", "source", "camera", "nocheck", "recheck", "help", "auto", "add"};
        QTest::newRow("recent NG") << 1 << 2 << 0 << false
                                   << QStringList{"show", "source", "stage", "end", "last", "next", "add"};
        QTest::newRow("OK record") << 1 << 3 << 0 << false
                                   << QStringList{"show", "source", "stage", "end", "last", "next"};
        QTest::newRow("NG record") << 1 << 4 << 0 << false
                                   << QStringList{"show", "source", "stage", "end", "last", "next"};
    }
    void visibility()
    {
        QFETCH(int, cameras);
        QFETCH(int, source);
        QFETCH(int, page);
        QFETCH(bool, alarm);
        QFETCH(QStringList, visible);
        build(cameras);
        QCOMPARE(e->comboCamera->count(), cameras > 1 ? cameras + 1 : 1);
        w->accessLevel = AccessLevel::Operator;
        w->screenState = alarm ? 2 : 3;
        w->showCamera = 0;
        w->ChangeCammer();
        e->Reset(page == 1);
        QVERIFY(editorReady(e));
        if (gSource != source)
            e->setSource(source);
        QVERIFY(editorReady(e)); // the templates, read when first shown
        QCOMPARE(gSource, source);
        QStringList got = visibleControls();
        std::sort(got.begin(), got.end());
        std::sort(visible.begin(), visible.end());
        QCOMPARE(got, visible);
        QCOMPARE(e->x(), gShowW - 240);
        QTest::mouseClick(e->btnShowHide, Qt::LeftButton);
        QCOMPARE(e->x(), 0);
    }

    // In the alarm the editor opens on the live image; the templates need a
    // level, and switching to them puts the alarm output off.
    void alarmTemplateNeedsAccess()
    {
        build(1);
        gpWPara->isPswUsed = 1;
        w->accessLevel = AccessLevel::None;
        w->screenState = ScreenState::Alarm;
        gpControlIO->IOSetOut(ControlPort::kAlarm, 0);
        gpControlIO->IOFlashOut();
        const int alarmOff = outputs();
        gpControlIO->IOSetOut(ControlPort::kAlarm, 1);
        gpControlIO->IOFlashOut();
        const int alarmOn = outputs();
        QVERIFY(alarmOn != alarmOff);
        e->Reset(false);
        QVERIFY(editorReady(e));
        QCOMPARE(gSource, EditorSource::Live);
        QVERIFY(e->btnReturn->isHidden());
        {
            ModalScript refuse({false});
            e->setSource(EditorSource::Template);
        }
        QCOMPARE(gSource, EditorSource::Live);
        QCOMPARE(e->comboSource->currentIndex(), 1);
        QCOMPARE(outputs(), alarmOn);
        w->accessLevel = AccessLevel::Operator;
        e->setSource(EditorSource::Template);
        QCOMPARE(gSource, EditorSource::Template);
        QCOMPARE(outputs(), alarmOff);
    }

    void openingStageInModeZero()
    {
        build(1);
        gpWPara->machineMode = MachineMode::Standard;
        gpWPara->isDetectUsed[0] = 0;
        w->curStage = 0;
        w->screenState = ScreenState::Resample;
        e->Reset(false);
        QVERIFY(editorReady(e));
        QCOMPARE(w->editDetect, 1);
        QCOMPARE(e->comboDetect->currentIndex(), 1);
        QCOMPARE(gSource, EditorSource::Template);
    }

    void recordPictures()
    {
        build(1);
        QDir ok = w->resultDir[0][0][1];
        QVERIFY(ok.mkpath("."));
        const QDateTime base(QDate(2024, 3, 5), QTime(9, 0));
        const QStringList names{"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            QImage img(32, 24, QImage::Format_RGB32);
            img.fill(QColor(i * 100, 0, 0));
            const QString path = ok.filePath(names[i] + ".jpg");
            QVERIFY(img.save(path, "JPG"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(base.addSecs(3600 * (i == 1 ? 2 : i)), QFileDevice::FileModificationTime));
        }
        w->screenState = ScreenState::Resample;
        e->Reset(false);
        QVERIFY(editorReady(e));
        e->setSource(EditorSource::OkRecord);
        QCOMPARE(gRecordPictures.count, 3);
        QCOMPARE(gRecordPictures.name, QString("b")); // newest
        QVERIFY(!gRecordPictures.image.isNull());
        gRecordPictures.index = 1;
        e->LoadPic();
        QCOMPARE(gRecordPictures.name, QString("c"));
        // The NG folder is empty: no picture at all.
        e->setSource(EditorSource::NgRecord);
        QCOMPARE(gRecordPictures.count, 0);
        QCOMPARE(gRecordPictures.name, QString());
        QVERIFY(gRecordPictures.image.isNull());
    }

    // Each shape drawn with the editor's buttons and touches on the view, an
    // algorithm chosen on the panel; End Set with YES stores exactly that,
    // with NO the stored regions stay byte for byte.
    void drawAndSave_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void drawAndSave()
    {
        QFETCH(bool, save);
        folder->editParams([](WizardPara& p) {
            p.machineMode = MachineMode::Standard;
            p.isDetectUsed[0] = 1;
            p.isDetectUsed[1] = 1;
            p.isSamePara = 0;
            p.isSpotUsed = 1;
        });
        build(1);
        w->screenState = ScreenState::Resample;
        e->Reset(false);
        QVERIFY(editorReady(e));
        QCOMPARE(gSource, EditorSource::Template);
        const QStringList rowsBefore = tableRows(0);
        std::unique_ptr<CammerSingleton> savedBefore(new CammerSingleton(0));
        savedBefore->AssignFrom(*w->cammerWidget[0]->savedStore);
        CammerWidget* v = w->cammerWidget[0];
        const int g = w->editDetect;
        const int start = v->editStore->roiNum[g];

        QTest::mouseClick(e->btnChangeOp, Qt::LeftButton);
        QTest::mouseClick(e->btnDrawRect, Qt::LeftButton);
        drag(v, QPoint(60, 60), QPoint(200, 160));
        QTest::mouseClick(e->btnDrawCircle, Qt::LeftButton);
        drag(v, QPoint(300, 60), QPoint(400, 160));
        QTest::mouseClick(e->btnDrawPolygon, Qt::LeftButton);
        QCOMPARE(e->btnDrawPolygon->text(), PanelStyle::message(Msg::EndPolygon));
        for (QPoint p : {QPoint(100, 300), QPoint(250, 300), QPoint(180, 420)})
            tap(v, p);
        QTest::mouseClick(e->btnDrawPolygon, Qt::LeftButton);
        QCOMPARE(e->btnDrawPolygon->text(), PanelStyle::message(Msg::DrawPolygon));
        QCOMPARE(v->editStore->roiNum[g], start + 3);
        QCOMPARE(v->editStore->roiShape[g][start], int(kShapeRect));
        QCOMPARE(v->editStore->roiShape[g][start + 1], int(kShapeCircle));
        QCOMPARE(v->editStore->roiShape[g][start + 2], int(kShapePolygon));
        // The polygon is selected: change its algorithm on the panel.
        QCOMPARE(v->selectedROI, start + 2);
        const int before = v->editStore->roiFunc[g][start + 2];
        QTest::mouseClick(v->BtnFunc, Qt::LeftButton);
        QVERIFY(v->editStore->roiFunc[g][start + 2] != before);

        ModalScript answers({save});
        QTest::mouseClick(e->btnReturn, Qt::LeftButton);
        QCOMPARE(answers.asked.value(0), PanelStyle::message(Msg::WhetherToSaveParameter));
        QCOMPARE(gSource, EditorSource::Closed);
        QVERIFY(e->isHidden());
        if (save) {
            std::unique_ptr<CammerSingleton> reread(new CammerSingleton(0));
            QVERIFY(reread->LoadDatafromFile(nullptr));
            QCOMPARE(reread->roiNum[g], start + 3);
            QCOMPARE(reread->roiShape[g][start + 2], int(kShapePolygon));
            QCOMPARE(reread->roiFunc[g][start + 2], v->editStore->roiFunc[g][start + 2]);
            QCOMPARE(reread->roiRect[g][start].rect, QRect(QPoint(60, 60), QPoint(200, 160)));
            QCOMPARE(v->savedStore->roiNum[g], start + 3);
            QVERIFY(!v->roiMask[g][start + 1].empty());
            // Opened again, the editor holds the saved masks, not copies of
            // them; deleting a region there leaves every saved mask as it is.
            std::vector<cv::Mat> savedMasks;
            for (int j = 0; j < start + 3; ++j)
                savedMasks.push_back(v->roiMask[g][j].clone());
            e->Reset(false);
            QVERIFY(editorReady(e));
            for (int j = 0; j < start + 3; ++j)
                QVERIFY2(v->editRoiMask[g][j].data == v->roiMask[g][j].data, qPrintable(QString::number(j)));
            v->DeleteROI(start);
            QCOMPARE(v->editStore->roiNum[g], start + 2);
            for (int j = 0; j < start + 3; ++j)
                QVERIFY(sameMask(v->roiMask[g][j], savedMasks[size_t(j)]));
        } else {
            QCOMPARE(tableRows(0), rowsBefore);
            QVERIFY(*savedBefore == *v->savedStore);
        }
    }

    // A polygon closed by the button or by touching its first vertex gives
    // the button back its "Draw Polygon"; a touch on the first vertex of a
    // polygon with too few vertices closes nothing and the button stays.
    // The editor opens at once and reads its stage's templates on the pool.
    // Until they are in, it shows no picture as the template and takes no
    // edit, by button or by touch; then it shows the released template and
    // edits again. A template file rewritten while the read runs is what the
    // editor shows, not the picture the read found before.
    void templatesComeAfterOpening_data()
    {
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("files as they were") << false;
        QTest::newRow("template rewritten during the read") << true;
    }
    void templatesComeAfterOpening()
    {
        QFETCH(bool, rewritten);
        build(1);
        CammerWidget* v = w->cammerWidget[0];
        auto writeTemplate = [v](int stage, int value) { return TstDrawRoiWidget::writeTemplate(v, stage, 0, value); };
        const int g = editorOpeningStage(*gpWPara, w->curStage, gDNum);
        QVERIFY(!v->stageLoaded(g)); // let go once its models were made
        QVERIFY(writeTemplate(g, 77));
        w->screenState = ScreenState::Resample;
        e->Reset(true);
        QVERIFY(!e->isHidden());
        QVERIFY(e->loadingPictures());
        if (rewritten) {
            // The read has ended, its end not yet taken on this thread.
            QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
            QVERIFY(e->loadingPictures());
            QVERIFY(writeTemplate(g, 99));
        }
        const int start = v->editStore->roiNum[g];
        QVERIFY(!v->isEnabled());
        QVERIFY(!e->btnDrawRect->isEnabled());
        e->SlotDrawRect();
        QCOMPARE(w->drawMode, DrawMode::Select);
        QTest::mouseClick(e->btnDrawRect, Qt::LeftButton);
        drag(v, QPoint(60, 60), QPoint(200, 160));
        QCOMPARE(v->editStore->roiNum[g], start);
        QVERIFY(!v->shownFrame()); // the background, no picture
        const size_t bytes = size_t(v->frameBytes);

        QVERIFY(editorReady(e));
        QVERIFY(v->stageLoaded(g));
        const std::vector<uchar> released(bytes, uchar(rewritten ? 99 : 77));
        QVERIFY(v->templateSlot(g, 0));
        QVERIFY(std::equal(released.begin(), released.end(), v->templateSlot(g, 0)));
        QVERIFY(std::equal(released.begin(), released.end(), v->shownFrame()));
        QVERIFY(v->isEnabled());
        QTest::mouseClick(e->btnDrawRect, Qt::LeftButton);
        QCOMPARE(w->drawMode, DrawMode::Rectangle);
        drag(v, QPoint(60, 60), QPoint(200, 160));
        QCOMPARE(v->editStore->roiNum[g], start + 1);
    }

    // Only the template shown is read into memory: the alarm's live image
    // reads none, the Template source the shown camera's stage alone, and
    // what the editor shows no more (another camera, another source, the
    // editor closed) is let go. The template shown after a switch is the
    // new camera's, the next one its next slot.
    void readsOnlyTheTemplateShown_data()
    {
        QTest::addColumn<bool>("alarm");
        QTest::addColumn<int>("camera");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QList<int>>("held");
        QTest::newRow("alarm, live image") << true << 0 << "" << QList<int>();
        QTest::newRow("alarm, template of camera 2") << true << 1 << "template" << QList<int>{1};
        QTest::newRow("template of camera 2") << false << 1 << "" << QList<int>{1};
        QTest::newRow("camera 2, then camera 3") << false << 1 << "camera 3" << QList<int>{2};
        QTest::newRow("camera 3, then its next template") << false << 2 << "next" << QList<int>{2};
        QTest::newRow("camera 2, then the live image") << false << 1 << "live" << QList<int>();
        QTest::newRow("camera 2, then closed") << false << 1 << "close" << QList<int>();
    }
    void readsOnlyTheTemplateShown()
    {
        QFETCH(bool, alarm);
        QFETCH(int, camera);
        QFETCH(QString, then);
        QFETCH(QList<int>, held);
        build(3);
        const int g = alarm ? w->curStage : editorOpeningStage(*gpWPara, w->curStage, gDNum);
        for (int c = 0; c < 3; ++c) {
            QVERIFY(!w->cammerWidget[c]->stageLoaded(g));
            QVERIFY(writeTemplate(w->cammerWidget[c], g, 0, 10 * c + 10));
            QVERIFY(writeTemplate(w->cammerWidget[c], g, 1, 10 * c + 11));
        }
        w->accessLevel = AccessLevel::Operator;
        w->screenState = alarm ? ScreenState::Alarm : ScreenState::Resample;
        w->showCamera = camera;
        w->ChangeCammer();
        e->Reset(false);
        QVERIFY(editorReady(e));
        if (then == "template")
            e->setSource(EditorSource::Template);
        else if (then == "camera 3")
            e->comboCamera->setCurrentIndex(2);
        else if (then == "next")
            e->SlotTempNext();
        else if (then == "live")
            e->setSource(EditorSource::Live);
        else if (then == "close")
            e->SlotReturn();
        QVERIFY(editorReady(e));
        QCOMPARE(camerasHoldingStage(g), held);
        if (gSource == EditorSource::Template) {
            CammerWidget* v = w->cammerWidget[w->showCamera];
            QCOMPARE(w->showCamera, held.value(0));
            const int slot = then == "next" ? 1 : 0;
            QCOMPARE(v->templateShown, slot);
            QVERIFY(shows(v, 10 * w->showCamera + 10 + slot));
        }
    }

    void polygonClosing_data()
    {
        QTest::addColumn<int>("vertices");
        QTest::addColumn<bool>("byTouch");
        QTest::addColumn<bool>("closed");
        QTest::newRow("button") << 3 << false << true;
        QTest::newRow("first vertex touched") << 3 << true << true;
        QTest::newRow("first vertex touched, two vertices") << 2 << true << false;
    }
    void polygonClosing()
    {
        QFETCH(int, vertices);
        QFETCH(bool, byTouch);
        QFETCH(bool, closed);
        build(1);
        w->screenState = ScreenState::Resample;
        e->Reset(true);
        QVERIFY(editorReady(e));
        QCOMPARE(gSource, EditorSource::Template);
        CammerWidget* v = w->cammerWidget[0];
        const int g = w->editDetect;
        const int start = v->editStore->roiNum[g];
        QTest::mouseClick(e->btnDrawPolygon, Qt::LeftButton);
        QCOMPARE(e->btnDrawPolygon->text(), PanelStyle::message(Msg::EndPolygon));
        const QList<QPoint> points{QPoint(100, 300), QPoint(250, 300), QPoint(180, 420)};
        for (int i = 0; i < vertices; ++i)
            tap(v, points[i]);
        if (byTouch)
            tap(v, points[0]);
        else
            QTest::mouseClick(e->btnDrawPolygon, Qt::LeftButton);
        QCOMPARE(v->editStore->roiNum[g], start + (closed ? 1 : 0));
        QCOMPARE(w->drawMode, closed ? 0 : 2);
        QCOMPARE(e->btnDrawPolygon->text(), PanelStyle::message(closed ? Msg::DrawPolygon : Msg::EndPolygon));
    }

    // In the NG alarm with the cameras tiled, a touch on a camera's tile
    // shows that camera and the editor's camera chooser names it.
    void alarmTileSetsTheCameraChooser()
    {
        build(3);
        w->screenState = ScreenState::Alarm;
        w->showCamera = numCamera;
        w->ChangeCammer();
        e->Reset(false);
        QVERIFY(editorReady(e));
        QCOMPARE(gSource, EditorSource::Live);
        QCOMPARE(e->comboCamera->currentIndex(), numCamera);
        CammerWidget* v = w->cammerWidget[1];
        tap(v, QPoint(v->width() / 2, v->height() / 2));
        QCOMPARE(w->showCamera, 1);
        QCOMPARE(e->comboCamera->currentIndex(), 1);
    }

    // "Del All ROI" answered NO at the save keeps the ignore points, in
    // memory and in their file; YES clears both.
    void deleteAllKeepsIgnorePointsUntilSaved_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("not saved") << false;
        QTest::newRow("saved") << true;
    }
    void deleteAllKeepsIgnorePointsUntilSaved()
    {
        QFETCH(bool, save);
        folder->addRegion(0, 0, 0, QRect(100, 100, 200, 200));
        folder->editParams([](WizardPara& p) {
            p.machineMode = MachineMode::Standard;
            p.isDetectUsed[0] = 1;
            p.isSamePara = 0;
        });
        build(1);
        CammerWidget* v = w->cammerWidget[0];
        uchar* ignore = v->takeIgnoreSlot(0);
        std::fill(ignore, ignore + v->pixelCount, uchar(255));
        v->SaveIgnorePoint(0);
        const QString file = v->stageFile(0, "ignorepoint.bmp");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        w->curStage = 0;
        w->screenState = ScreenState::Resample;
        e->Reset(true);
        QVERIFY(editorReady(e));
        QCOMPARE(w->editDetect, 0);
        {
            ModalScript yes({true});
            QTest::mouseClick(e->btnDeleteAllROI, Qt::LeftButton);
            QCOMPARE(yes.asked, QStringList{PanelStyle::message(Msg::BeSureToDeleteAllTheAreas)});
        }
        QCOMPARE(v->editStore->roiNum[0], 0);
        QCOMPARE(ignore[0], uchar(255));
        ModalScript answer({save});
        QTest::mouseClick(e->btnReturn, Qt::LeftButton);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        if (save) {
            // Nothing ignored any more: the image gave its memory back.
            QVERIFY(!v->ignoreSlot(0));
            QCOMPARE(qGray(QImage(file).pixel(0, 0)), 0);
            QCOMPARE(v->savedStore->roiNum[0], 0);
        } else {
            QCOMPARE(ignore[0], uchar(255));
            QCOMPARE(after, bytes);
            QCOMPARE(v->savedStore->roiNum[0], 1);
        }
    }

    // The drawing buttons do nothing while the views are tiled or the
    // source is not Template.
    void drawingNeedsOneTemplate()
    {
        build(3);
        w->screenState = ScreenState::Resample;
        w->showCamera = 3;
        w->ChangeCammer();
        e->Reset(true);
        QVERIFY(editorReady(e));
        // Template needs one camera: the editor took the first.
        QCOMPARE(w->showCamera, 0);
        e->setSource(EditorSource::Live);
        e->SlotChangeCamera(3);
        QCOMPARE(w->showCamera, 3);
        e->SlotDrawRect();
        QCOMPARE(w->drawMode, DrawMode::Select);
        e->setSource(EditorSource::OkRecord);
        QCOMPARE(w->showCamera, 0);
        e->SlotChangeCamera(3);
        QCOMPARE(w->showCamera, 2); // "All Camera" with another source: the last one
        e->SlotDrawRect();
        QCOMPARE(w->drawMode, DrawMode::Select);
    }
};

QTEST_MAIN(TstDrawRoiWidget)
#include "tst_drawroiwidget.moc"
