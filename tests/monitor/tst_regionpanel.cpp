// The region parameter panel on a real camera view: showing a region never
// changes it, the operator's touches do; algorithm button, pages, visibility
// and placement.
#include "colorbutton.h"
#include "combobox.h"
#include "panelfixture.h"
#include "regionfixture.h"
#include "panelstyle.h"
#include "regionlabel.h"
#include "regionpanelplace.h"
#include "slider.h"
#include "warnbox.h"

#include <QLabel>
#include <QtTest>
#include <cstring>
#include <memory>

using namespace panel;

namespace {

// Uses isHidden rather than isVisible, so a control counts as shown whenever the panel has not
// hidden it, even if the window it sits in is not on the screen; isVisible would also depend on
// every ancestor being shown.
bool shown(QWidget* w)
{
    return !w->isHidden();
}

} // namespace

// Each test runs on a fresh window from the fixture's start, torn down by stop in cleanup, so
// regions and flags set by one test never reach the next.
class TstRegionPanel : public QObject, public RegionWindowFixture {
    Q_OBJECT

    void select(int g, int j)
    {
        // Both indices are set before ShowHideROIPara so the panel is built for the new stage and
        // region; j of -1 deselects, as moveModeAndDeselect uses.
        w->editDetect = g;
        v->selectedROI = j;
        v->ShowHideROIPara();
    }

private slots:
    void initTestCase() { initProcess(); }
    void init()
    {
        // Region kernel on, thimble pulse off and language 1 are the baseline; tests that change
        // gLan set it back to 1 themselves.
        start();
        QVERIFY(w);
        gpWPara->isRegionKernel = 1;
        gpWPara->isThimblePulse = 0;
        gLan = 1;
    }
    void cleanup() { stop(); }

    // Selecting a region after one whose slider showed another value leaves
    // the selected region's parameters as stored, even where the slider
    // cannot show them.
    void selectingKeepsTheRegion()
    {
        // The arguments after the stage and rectangle are algorithm 0 and its three parameters;
        // the second region's 5000 and 12 lie beyond what the area and kernel sliders show (1000
        // and 10 below).
        addRect(v, 0, QRect(100, 100, 200, 150), 0, 30, 300, 3);
        addRect(v, 0, QRect(600, 400, 200, 150), 0, 45, 5000, 12);
        select(0, 0);
        QCOMPARE(v->SliderArea->value(), 300);
        // A copy of the whole store taken before the second region is selected; the comparison at
        // the end proves the clamped slider values were not written back.
        std::unique_ptr<CammerSingleton> before(new CammerSingleton(0));
        before->AssignFrom(*v->editStore);
        select(0, 1);
        QCOMPARE(v->SliderArea->value(), 1000);
        QCOMPARE(v->SliderMinWH->value(), 10);
        QCOMPARE(v->editStore->roiPara2[0][1], 5000);
        QCOMPARE(v->editStore->roiPara3[0][1], 12);
        QVERIFY(*before == *v->editStore);
        // The operator's touch stores.
        QTest::mouseClick(v->SliderSensitivity->subButton(), Qt::LeftButton);
        QCOMPARE(v->editStore->roiPara1[0][1], 44);
        QCOMPARE(v->editStore->roiPara2[0][1], 5000);
    }

    void spotPages()
    {
        // Spot packs two grey limits into the third parameter: 12800 is 50 << 8, so the high byte
        // is 50 and the low byte 0.
        const int j = addRect(v, 0, QRect(100, 100, 200, 150), 1, 80, 500, 12800);
        select(0, j);
        QVERIFY(shown(v->BtnParaShow));
        QCOMPARE(v->SliderMinWH->objectName(), PanelStyle::message(Msg::MinGray));
        QCOMPARE(v->SliderMinWH->value(), 0);
        // The first page's third slider shows the low byte (minimum grey 0); this click turns to
        // the page that shows the high byte (maximum grey 50).
        QTest::mouseClick(v->BtnParaShow, Qt::LeftButton);
        QVERIFY(v->paraPage);
        QCOMPARE(v->SliderMinWH->objectName(), PanelStyle::message(Msg::MaxGray));
        QCOMPARE(v->SliderMinWH->value(), 50);
        QCOMPARE(v->editStore->roiPara3[0][j], 12800);
        // A typed 80 (the keypad's way into the slider).
        v->SliderMinWH->SetText("80");
        // 80 goes into the high byte: 80 << 8 = 20480, the low byte staying 0.
        QCOMPARE(v->editStore->roiPara3[0][j], 20480);
        QTest::mouseClick(v->SliderMinWH->addButton(), Qt::LeftButton);
        // The add button raises the high byte from 80 to 81.
        QCOMPARE(v->editStore->roiPara3[0][j], 81 << 8);
    }

    void temperatureCompensation()
    {
        // Temperature regions get their ranges on a thermal camera; the area slider then offers
        // the one-byte high alarm, 0 to 255.
        v->isHotCamera = true;
        const int j = addRect(v, 0, QRect(100, 100, 200, 150), 9, 20, 65, 20);
        select(0, j);
        QCOMPARE(v->SliderArea->maximum(), 255);
        QTest::mouseClick(v->BtnParaShow, Qt::LeftButton);
        QCOMPARE(v->SliderMinWH->value(), 0);
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(v->SliderMinWH->subButton(), Qt::LeftButton);
        // Five sub clicks take the compensation from 0 to -5, stored as the byte 256 - 5 = 251 in
        // bits 8 to 15, while the low byte keeps its 20.
        QCOMPARE((v->editStore->roiPara3[0][j] >> 8) & 0xFF, 251);
        QCOMPARE(v->editStore->roiPara3[0][j] & 0xFF, 20);
        select(0, j);
        QTest::mouseClick(v->BtnParaShow, Qt::LeftButton);
        // After selecting again the stored 251 is read back signed and shown as -5.
        QCOMPARE(v->SliderMinWH->value(), -5);
    }

    void algorithmButton_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<bool>("temperature");
        QTest::addColumn<bool>("buttonShown");
        QTest::addColumn<QList<int>>("cycle");
        // The cycle lists roiFunc after each click: with ignore used, clicks go defect to ignore
        // to defect to ignore; with defect alone there is no button and no click.
        QTest::newRow("defect and ignore") << true << false << true << QList<int>{2, 0, 2};
        QTest::newRow("defect alone") << false << false << false << QList<int>{0};
        // Temperature is used but the camera is not thermal, so the button is shown yet each click
        // leaves the region on defect.
        QTest::newRow("temperature off thermal") << false << true << true << QList<int>{0, 0};
    }
    void algorithmButton()
    {
        QFETCH(bool, ignore);
        QFETCH(bool, temperature);
        QFETCH(bool, buttonShown);
        QFETCH(QList<int>, cycle);
        WizardPara& p = *gpWPara;
        p.isDefectUsed = 1;
        p.isSpotUsed = p.isPositionUsed = p.isBlackUsed = p.isWhiteUsed = 0;
        p.isSimilarUsed = p.isWhiteNumUsed = p.isHomography = 0;
        p.isIgnoreUsed = ignore;
        p.isTempUsed = temperature;
        v->isHotCamera = false;
        const int j = addRect(v, 0, QRect(100, 100, 200, 150), 0, 45, 300, 3);
        select(0, j);
        QCOMPARE(shown(v->BtnFunc), buttonShown);
        QCOMPARE(shown(v->LabelFunc), buttonShown);
        for (int expected : cycle) {
            if (buttonShown)
                QTest::mouseClick(v->BtnFunc, Qt::LeftButton);
            QCOMPARE(v->editStore->roiFunc[0][j], expected);
        }
        if (ignore) {
            // Switching to ignore loads its defaults, whose third parameter is 30; the row's cycle
            // ends on ignore.
            QCOMPARE(v->editStore->roiPara3[0][j], 30);
            QCOMPARE(v->BtnFunc->text(), PanelStyle::message(Msg::IgnoreArea));
        }
    }

    void blackToWhite()
    {
        gpWPara->isBlackUsed = gpWPara->isWhiteUsed = 1;
        const int j = addRect(v, 0, QRect(100, 100, 200, 150), 4, 50, 100, 7);
        select(0, j);
        // Called directly rather than through a click; black (4) moves to white (5), and all three
        // parameters become white's defaults, 200, 100 and 0, the old 7 not kept.
        v->SlotChangeFunc();
        QCOMPARE(v->editStore->roiFunc[0][j], 5);
        QCOMPARE(v->editStore->roiPara1[0][j], 200);
        QCOMPARE(v->editStore->roiPara2[0][j], 100);
        QCOMPARE(v->editStore->roiPara3[0][j], 0);
    }

    void outputChooser_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("pulse");
        QTest::addColumn<bool>("visible");
        QTest::newRow("stage 0, pulse") << 0 << true << true;
        QTest::newRow("stage 0, no pulse") << 0 << false << false;
        // The chooser appears only on stage 0 and only with thimble pulse on.
        QTest::newRow("stage 1, pulse") << 1 << true << false;
    }
    void outputChooser()
    {
        QFETCH(int, stage);
        QFETCH(bool, pulse);
        QFETCH(bool, visible);
        gpWPara->isThimblePulse = pulse;
        // Set before the region is selected so the combo box has a stored value to show.
        v->editStore->roiOut[0] = 2;
        const int j = addRect(v, stage, QRect(100, 100, 200, 150), 0, 45, 300, 3);
        select(stage, j);
        QCOMPARE(shown(v->ComBoxOutN), visible);
        if (visible) {
            QCOMPARE(v->ComBoxOutN->currentIndex(), 2);
            // Changing the combo box writes roiOut at once, with no other confirmation.
            v->ComBoxOutN->setCurrentIndex(3);
            QCOMPARE(v->editStore->roiOut[0], 3);
        }
    }

    void moveModeAndDeselect()
    {
        const int j = addRect(v, 0, QRect(100, 100, 200, 150), 1, 80, 500, 12800);
        // In move mode the parameter controls give way to the five move buttons.
        v->moveMode = 1;
        select(0, j);
        for (QWidget* c : {static_cast<QWidget*>(v->SliderSensitivity), static_cast<QWidget*>(v->BtnFunc),
                           static_cast<QWidget*>(v->BtnObject), static_cast<QWidget*>(v->BtnNextROI),
                           static_cast<QWidget*>(v->BtnParaShow), static_cast<QWidget*>(v->BtnAdd1)})
            QVERIFY(!shown(c));
        for (ColorButton* b : {v->BtnMoveT, v->BtnMoveB, v->BtnMoveL, v->BtnMoveR, v->BtnMoveAll})
            QVERIFY(shown(b));
        // Deselecting also leaves move mode, and the move-all button shows the HideSet caption
        // again.
        select(0, -1);
        QCOMPARE(v->moveMode, 0);
        QCOMPARE(v->BtnMoveAll->text(), PanelStyle::message(Msg::HideSet));
        QVERIFY(!shown(v->BtnMoveT));
        QVERIFY(!shown(v->SliderSensitivity));
    }

    // A stage without a region that judges is told in the operator's
    // language, with the camera and stage numbers in their places.
    void noJudgingRegionIsToldInTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        // One row for each of the four languages 0 to 3.
        for (int lan = 0; lan < 4; ++lan)
            QTest::addRow("%d", lan) << lan;
    }
    void noJudgingRegionIsToldInTheLanguage()
    {
        QFETCH(int, language);
        gLan = language;
        v->warnNoJudgingRegion(1);
        QCOMPARE(gpWarnBox->text(), PanelStyle::message(Msg::CameraStageNoRegionToJudgeThe).arg(1).arg(2));
        // Guards against the message argument not being substituted, since both sides of the
        // comparison above come from the same message.
        QVERIFY(gpWarnBox->text().contains(QLatin1Char('2')));
        // Language 1 is left out of this check; every other language must not carry the word.
        if (language != 1)
            QVERIFY(!gpWarnBox->text().contains(QStringLiteral("region")));
        // The warning box and gLan are shared, so both are put back before the next row.
        gpWarnBox->hide();
        gLan = 1;
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("below");
        QTest::addColumn<int>("rowEnd");
        QTest::newRow("below") << QRect(100, 100, 200, 150) << 1 << true << 1386;
        // A region reaching near the bottom of the screen has no room below, so its panel goes
        // above; the row end differs with language and placement.
        QTest::newRow("above, Japanese") << QRect(100, gShowH - 300, 200, 250) << 3 << false << 1506;
    }
    void placement()
    {
        QFETCH(QRect, region);
        QFETCH(int, language);
        QFETCH(bool, below);
        QFETCH(int, rowEnd);
        gLan = language;
        const int j = addRect(v, 0, region, 0, 45, 300, 3);
        select(0, j);
        const QRect box = v->editStore->RegionImageRect(0, j);
        // QRect's bottom is inclusive, so bottom() + 1 is the first row under the region before
        // scaling to the screen.
        const int bottom = int(float(box.bottom() + 1) * v->showScaleY);
        const int top = int(float(box.top()) * v->showScaleY);
        if (below)
            QCOMPARE(v->SliderSensitivity->y(), bottom + 5);
        else
            QCOMPARE(v->SliderSensitivity->y(), top - 5 - RegionPanelPlace::panelHeight(4));
        QCOMPARE(v->BtnSub10->geometry().right(), rowEnd);
        QCOMPARE(v->BtnAdd10->text(), QStringLiteral("Y -1"));
        QCOMPARE(v->BtnObject->text(), PanelStyle::message(Msg::TLPoint));
        // The move button keeps its place near the bottom edge whatever region is selected.
        QCOMPARE(v->BtnMoveT->geometry(), QRect(300, gShowH - 80, 200, 75));
    }

    // Wherever the region lies (along the bottom edge, where the move
    // buttons are, included) and whichever sliders its algorithm shows, no
    // control of its panel covers it, and the controls stay on the screen
    // without covering each other.
    void panelNeverCoversItsRegion_data()
    {
        // On a screen of 1920 x 1080; the test scales the rows to the one it has.
        QTest::addColumn<QRect>("region");
        QTest::newRow("middle") << QRect(500, 400, 300, 200);
        QTest::newRow("top edge") << QRect(500, 0, 300, 120);
        QTest::newRow("bottom edge, wide") << QRect(200, 960, 1400, 110);
        QTest::newRow("bottom edge, under the move buttons") << QRect(600, 1010, 300, 65);
        QTest::newRow("bottom edge, tall") << QRect(500, 760, 300, 310);
        QTest::newRow("just above the move buttons") << QRect(450, 820, 500, 170);
    }
    void panelNeverCoversItsRegion()
    {
        QFETCH(QRect, region);
        // Rows that reach the bottom edge keep their distance from it.
        const int fromBottom = 1080 - region.bottom();
        // Integer division scales each coordinate to the screen the test runs on.
        region = QRect(region.x() * gShowW / 1920, region.y() * gShowH / 1080, region.width() * gShowW / 1920,
                       region.height() * gShowH / 1080);
        // A row within 80 reference pixels of the bottom keeps the same pixel distance from the
        // real bottom edge, so scaling cannot lift it off that edge.
        if (fromBottom < 80)
            region.moveBottom(gShowH - fromBottom);
        // The kernel setting changes which sliders defect shows, so both settings are laid out.
        for (int kernel : {1, 0}) {
            gpWPara->isRegionKernel = kernel;
            for (int func : {RegionLabel::kDefect, RegionLabel::kSpot, 2, 4, 5, RegionLabel::kSimilarity, 7, 8}) {
                // Clears stage 0's region count so every pass lays out a single region.
                v->editStore->roiNum[0] = 0;
                const int j = addRect(v, 0, region, func, 45, 300, 3);
                select(0, j);
                const QRect box = v->editStore->RegionImageRect(0, j);
                // Left and top are scaled directly; right and bottom come from the exclusive edge
                // minus 1, keeping QRect's inclusive corners.
                const QRect onScreen(QPoint(int(box.left() * v->showScaleX), int(box.top() * v->showScaleY)),
                                     QPoint(int((box.right() + 1) * v->showScaleX) - 1,
                                            int((box.bottom() + 1) * v->showScaleY) - 1));
                QList<QWidget*> controls{v->SliderSensitivity, v->SliderArea, v->SliderMinWH, v->LabelFunc,
                                         v->BtnFunc, v->BtnParaShow, v->ComBoxOutN, v->BtnNextROI, v->BtnObject,
                                         v->BtnAdd10, v->BtnAdd1, v->BtnSub1, v->BtnSub10, v->BtnMoveT,
                                         v->BtnMoveB, v->BtnMoveL, v->BtnMoveR, v->BtnMoveAll};
                const QString what = QString("kernel %1, algorithm %2: control ").arg(kernel).arg(func);
                QList<int> shownControls;
                for (int c = 0; c < controls.size(); ++c) {
                    if (!shown(controls[c]))
                        continue;
                    shownControls << c;
                    const QRect r = controls[c]->geometry();
                    QVERIFY2(!r.intersects(onScreen), qPrintable(what + QString::number(c) + " covers the region"));
                    QVERIFY2(r.top() >= 0 && r.bottom() < gShowH,
                             qPrintable(what + QString::number(c) + " is off the screen"));
                }
                // The a >= b test skips a control against itself and pairs already checked, so
                // each pair is tested once.
                for (int a : shownControls)
                    for (int b : shownControls)
                        QVERIFY2(a >= b || !controls[a]->geometry().intersects(controls[b]->geometry()),
                                 qPrintable(what + QString("%1 and %2 overlap").arg(a).arg(b)));
            }
        }
    }
};

QTEST_MAIN(TstRegionPanel)
#include "tst_regionpanel.moc"
