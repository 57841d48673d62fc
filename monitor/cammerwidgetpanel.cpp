// The region parameter panel of a camera view: sliders for the selected
// region's three parameters, its algorithm, the output group, the geometry
// step buttons and the move buttons, placed next to the region.
#include "cammerwidget.h"

#include "cammerrecongnize.h"
#include "colorbutton.h"
#include "combobox.h"
#include "main.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "regionpanelplace.h"
#include "regionparams.h"
#include "slider.h"
#include "wizardpara.h"

#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace {

// Creates a panel button that stays hidden until ShowHideROIPara places and shows it. With repeat
// set, SetRepeat is called so that a held button keeps firing. The step and move buttons use this;
// the mode switches and BtnMoveAll do not.
ColorButton* panelButton(const QString& text, QWidget* parent, int style, bool repeat)
{
    auto* b = new ColorButton(text, parent, style);
    if (repeat)
        b->SetRepeat();
    b->hide();
    return b;
}

} // namespace

// Creates every panel widget hidden and connects each one to its slot. It must run before
// ShowHideROIPara or rangeSliders, because they dereference these pointers. Geometry, captions and
// visibility are set later for each selected region.
void CammerWidget::createRegionPanel()
{
    // These ranges (0..255, 0..1000, 1..10) and values are only starting values. rangeSliders
    // resets each slider to the range, value and caption of the selected region's algorithm.
    SliderSensitivity = new Slider(0, 255, 1, 0, this, PanelStyle::message(Msg::Sensitivity));
    SliderArea = new Slider(0, 1000, 1, 0, this, PanelStyle::message(Msg::Area));
    SliderMinWH = new Slider(1, 10, 1, 1, this, PanelStyle::message(Msg::FilterSize));
    for (Slider* s : {SliderSensitivity, SliderArea, SliderMinWH})
        s->hide();
    connect(SliderSensitivity, &QAbstractSlider::valueChanged, this, &CammerWidget::SlotSensitivity);
    connect(SliderArea, &QAbstractSlider::valueChanged, this, &CammerWidget::SlotArea);
    connect(SliderMinWH, &QAbstractSlider::valueChanged, this, &CammerWidget::SlotMinWH);

    LabelFunc = new QLabel(PanelStyle::message(Msg::Func), this);
    LabelFunc->setFont(PanelStyle::font(30));
    LabelFunc->setStyleSheet(QStringLiteral("color: rgb(0, 255, 0);"));
    LabelFunc->hide();
    BtnFunc = panelButton(PanelStyle::message(Msg::Defect), this, 3, false);
    connect(BtnFunc, &QPushButton::clicked, this, &CammerWidget::SlotChangeFunc);
    BtnParaShow = panelButton(PanelStyle::message(Msg::ParamSwitch), this, 3, false);
    connect(BtnParaShow, &QPushButton::clicked, this, &CammerWidget::SlotChangeParaShow);

    // The item data equals the index 0..3, shown as N1..N4. SlotOutN stores that index as the
    // region's output group.
    ComBoxOutN = new ComboBox(this);
    for (int i = 0; i < 4; ++i)
        ComBoxOutN->addItem(QStringLiteral("N%1").arg(i + 1), i);
    ComBoxOutN->setFont(PanelStyle::font(20));
    ComBoxOutN->setItemHeight(50);
    ComBoxOutN->hide();
    // ShowHideROIPara blocks this signal while it sets the index, so showing a region never writes
    // roiOut.
    connect(ComBoxOutN, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CammerWidget::SlotOutN);

    BtnNextROI = panelButton(PanelStyle::message(Msg::ROISwitch), this, 3, false);
    BtnObject = panelButton(PanelStyle::message(Msg::TLPoint), this, 3, false);
    BtnAdd10 = panelButton(QStringLiteral("+10"), this, 3, true);
    BtnAdd1 = panelButton(QStringLiteral("+1"), this, 3, true);
    BtnSub1 = panelButton(QStringLiteral("-1"), this, 3, true);
    BtnSub10 = panelButton(QStringLiteral("-10"), this, 3, true);

    BtnMoveT = panelButton(PanelStyle::message(Msg::MoveU), this, 4, true);
    BtnMoveB = panelButton(PanelStyle::message(Msg::MoveD), this, 4, true);
    BtnMoveL = panelButton(PanelStyle::message(Msg::MoveL), this, 4, true);
    BtnMoveR = panelButton(PanelStyle::message(Msg::MoveR), this, 4, true);
    BtnMoveAll = panelButton(PanelStyle::message(Msg::HideSet), this, 4, false);

    connect(BtnNextROI, &QPushButton::clicked, this, &CammerWidget::SlotNextROI);
    connect(BtnObject, &QPushButton::clicked, this, &CammerWidget::SlotChangeObject);
    connect(BtnAdd10, &QPushButton::clicked, this, &CammerWidget::SlotAdd10);
    connect(BtnAdd1, &QPushButton::clicked, this, &CammerWidget::SlotAdd1);
    connect(BtnSub1, &QPushButton::clicked, this, &CammerWidget::SlotSub1);
    connect(BtnSub10, &QPushButton::clicked, this, &CammerWidget::SlotSub10);
    connect(BtnMoveT, &QPushButton::clicked, this, &CammerWidget::SlotMoveT);
    connect(BtnMoveB, &QPushButton::clicked, this, &CammerWidget::SlotMoveB);
    connect(BtnMoveL, &QPushButton::clicked, this, &CammerWidget::SlotMoveL);
    connect(BtnMoveR, &QPushButton::clicked, this, &CammerWidget::SlotMoveR);
    connect(BtnMoveAll, &QPushButton::clicked, this, &CammerWidget::SlotMoveAll);
}

// Hands the wizard parameters to RegionParams. When gpWPara is null, a default-constructed
// WizardPara is used instead, so callers get initial values without checking for a wizard
// themselves.
bool CammerWidget::GetFuncInitParam(int func, int& first, int& second, int& third)
{
    static const WizardPara none;
    return RegionParams::GetFuncInitParam(func, first, second, third, gpWPara ? *gpWPara : none);
}

// Resets the three sliders to the ranges, values and captions that RegionParams::sliders gives for
// the selected region's algorithm, its stored parameters and the current page (paraPage). It
// dereferences gpWPara and editStore and indexes by selectedROI without any checks, so it relies
// on its callers having validated the selection.
void CammerWidget::rangeSliders()
{
    const int g = win->editDetect;
    const int j = selectedROI;
    const CammerSingleton& e = *editStore;
    const WizardPara& p = *gpWPara;
    const auto ranges = RegionParams::sliders(e.roiFunc[g][j], e.roiPara1[g][j], e.roiPara2[g][j],
                                             e.roiPara3[g][j], paraPage, p.isRegionKernel != 0);
    // The order matches the array that RegionParams returns: entry 0 is the first slider, 1 the
    // second and 2 the third.
    Slider* sliders[3] = {SliderSensitivity, SliderArea, SliderMinWH};
    for (int k = 0; k < 3; ++k) {
        // Showing a region's values is not a change of them: the region
        // keeps what it stores even where the slider clamps it.
        const QSignalBlocker quiet(sliders[k]);
        sliders[k]->Reset(ranges[size_t(k)].min, ranges[size_t(k)].max, 1, ranges[size_t(k)].value,
                          PanelStyle::message(ranges[size_t(k)].caption));
    }
}

// Lays out and shows the panel for the selected region. If there is no wizard, or the stage or
// region index is out of range, it hides every widget and resets moveMode and ctrlObject instead.
// The panel's vertical place comes from RegionPanelPlace, using the region's on-screen rectangle
// and the panel's row count. In move mode, only the move buttons stay visible.
void CammerWidget::ShowHideROIPara()
{
    isTestShown = false;
    QWidget* params[] = {SliderSensitivity, SliderArea, SliderMinWH, LabelFunc, BtnFunc, BtnParaShow,
                         ComBoxOutN, BtnNextROI, BtnObject, BtnAdd10, BtnAdd1, BtnSub1, BtnSub10};
    QWidget* moves[] = {BtnMoveT, BtnMoveB, BtnMoveL, BtnMoveR, BtnMoveAll};
    const int g = win->editDetect;
    const CammerSingleton& e = *editStore;
    // roiNum is clamped to 0..50 before the comparison. A negative count therefore becomes 0, and
    // no selectedROI passes.
    if (!gpWPara || selectedROI < 0 || g < 0 || g >= kStages || selectedROI >= std::clamp(e.roiNum[g], 0, 50)) {
        for (QWidget* w : params)
            w->hide();
        for (QWidget* w : moves)
            w->hide();
        moveMode = 0;
        ctrlObject = 0;
        BtnMoveAll->setText(PanelStyle::message(Msg::HideSet));
        update();
        return;
    }
    const WizardPara& p = *gpWPara;
    const int j = selectedROI;
    const int func = e.roiFunc[g][j];
    const bool kernel = p.isRegionKernel != 0;

    // The rows the panel shows: the sliders of the algorithm and the button
    // row (with the region kernel, always three sliders above the buttons).
    const auto shownSliders = RegionParams::sliders(func, 0, 0, 0, false, kernel);
    // Example: an algorithm that shows only the first slider gives extra 0, so rows is 2 (the
    // slider plus the button row). One showing all three sliders gives 4, the same as the kernel
    // layout.
    const int extra = int(shownSliders[1].shown) + int(shownSliders[2].shown);
    const int rows = kernel ? 4 : 2 + extra;
    const QRect box = e.RegionImageRect(g, j);
    // Scales the image rectangle to display pixels using exclusive edges. For example, left 10 and
    // right 19 at scale 0.5 give 5 and int(20*0.5)-1 = 9, so a width of 10 becomes 5 pixels.
    const QRect onScreen(QPoint(int(float(box.left()) * showScaleX), int(float(box.top()) * showScaleY)),
                         QPoint(int(float(box.right() + 1) * showScaleX) - 1, int(float(box.bottom() + 1) * showScaleY) - 1));
    const RegionPanelPlace::Place place = RegionPanelPlace::place(onScreen, rows, gShowH);
    const int y = place.panelTop;

    // The sliders run from x 400 to gShowW/2 + 424 inclusive, so they are gShowW/2 + 25 wide. With
    // gShowW 1920, that is 985.
    const int sliderWidth = gShowW / 2 + 424 - 400 + 1;
    const int pitch = RegionPanelPlace::kRowPitch;
    SliderSensitivity->setGeometry(400, y, sliderWidth, 45);
    int row = y + pitch;
    if (kernel) {
        SliderArea->setGeometry(400, y + pitch, sliderWidth, 45);
        SliderMinWH->setGeometry(400, y + 2 * pitch, sliderWidth, 45);
        row = y + 3 * pitch;
    } else {
        // The further sliders, when the algorithm shows them, go below the
        // button row; the place has room for them.
        SliderArea->setGeometry(400, row + pitch, sliderWidth, 45);
        // The third slider sits one pitch below the button row when the second slider is hidden,
        // and two pitches below when it is shown. Example with pitch P: the row is at y+P, the
        // second slider at y+2P and the third at y+3P.
        SliderMinWH->setGeometry(400, row + pitch * (shownSliders[1].shown ? 2 : 1), sliderWidth, 45);
    }
    // For gLan 3, BtnParaShow and BtnNextROI are 60 wider and everything to their right shifts
    // along. The step buttons then start at 1030 instead of 910.
    const bool japanese = gLan == 3;
    const int wide = japanese ? 60 : 0;
    LabelFunc->setGeometry(400, row, 80, 45);
    BtnFunc->setGeometry(483, row, 120, 45);
    BtnParaShow->setGeometry(606, row, 120 + wide, 45);
    ComBoxOutN->setGeometry(729 + wide, row, 55, 45);
    BtnNextROI->setGeometry(787 + wide, row, 120 + wide, 45);
    // The five step buttons are 93 wide at a pitch of 96, so the last one ends at step+477.
    const int step = 910 + 2 * wide;
    BtnObject->setGeometry(step, row, 93, 45);
    BtnAdd10->setGeometry(step + 96, row, 93, 45);
    BtnAdd1->setGeometry(step + 192, row, 93, 45);
    BtnSub1->setGeometry(step + 288, row, 93, 45);
    BtnSub10->setGeometry(step + 384, row, 93, 45);

    // Every show starts on the first parameter page, because rangeSliders reads paraPage to choose
    // which parameters to load.
    paraPage = false;
    rangeSliders();

    BtnFunc->setText(PanelStyle::message(RegionParams::funcCaption(func)));
    const int moveTop = place.movesTop;
    BtnMoveT->setGeometry(300, moveTop, 200, 75);
    BtnMoveB->setGeometry(510, moveTop, 200, 75);
    BtnMoveL->setGeometry(720, moveTop, 200, 75);
    BtnMoveR->setGeometry(930, moveTop, 200, 75);
    BtnMoveAll->setGeometry(1140, moveTop, 220, 75);
    for (QWidget* w : moves) {
        w->show();
        w->raise();
    }
    // Visibility is set here for the page switch, but in move mode it is hidden again along with
    // the rest of params.
    BtnParaShow->setVisible(RegionParams::hasSecondPage(func));

    if (moveMode != 0) {
        for (QWidget* w : params)
            w->hide();
    } else {
        SliderSensitivity->setVisible(shownSliders[0].shown);
        SliderArea->setVisible(shownSliders[1].shown);
        SliderMinWH->setVisible(shownSliders[2].shown);
        // The algorithm button and its label appear only when RegionParams reports that algorithms
        // other than defect can be chosen.
        const bool choosable = RegionParams::otherThanDefect(p);
        BtnFunc->setVisible(choosable);
        LabelFunc->setVisible(choosable);
        for (QWidget* w : {static_cast<QWidget*>(BtnObject), static_cast<QWidget*>(BtnAdd10),
                           static_cast<QWidget*>(BtnAdd1), static_cast<QWidget*>(BtnSub1),
                           static_cast<QWidget*>(BtnSub10), static_cast<QWidget*>(BtnNextROI)})
            w->show();
        // The output group box appears only on stage 0 with isThimblePulse set. Its index is
        // roiOut[j] clamped to 0..3, set with the signal blocked so the value is not written back.
        if (g == 0 && p.isThimblePulse) {
            const QSignalBlocker quiet(ComBoxOutN);
            ComBoxOutN->setCurrentIndex(std::clamp(e.roiOut[j], 0, 3));
            ComBoxOutN->show();
        } else {
            ComBoxOutN->hide();
        }
        for (QWidget* w : params)
            w->raise();
    }

    const int shape = e.roiShape[g][j];
    // For a circle with ctrlObject 0 or 1 (the inner or outer radius, going by BtnObject's
    // captions), the four buttons step by ±10 and ±1. Otherwise they read as one-pixel steps of X
    // and Y.
    const bool radius = shape == kShapeCircle && (ctrlObject == 0 || ctrlObject == 1);
    BtnAdd10->setText(radius ? QStringLiteral("+10") : QStringLiteral("Y -1"));
    BtnAdd1->setText(radius ? QStringLiteral("+1") : QStringLiteral("X -1"));
    BtnSub1->setText(radius ? QStringLiteral("-1") : QStringLiteral("Y +1"));
    BtnSub10->setText(radius ? QStringLiteral("-10") : QStringLiteral("X +1"));
    if (shape == kShapeRect)
        BtnObject->setText(PanelStyle::message(ctrlObject == 1 ? Msg::RBPoint : Msg::TLPoint));
    else if (shape == kShapeCircle)
        BtnObject->setText(PanelStyle::message(ctrlObject == 1 ? Msg::OuterR : ctrlObject == 2 ? Msg::Center : Msg::InnerR));
    else
        BtnObject->setText(PanelStyle::message(Msg::Point).arg(ctrlObject + 1));
    update();
}

// Writes a slider value into the region through RegionParams::store, which picks the parameter
// from the slot and paraPage. The recognizer then re-tests that region, if one exists. If no valid
// region is selected, the value is dropped.
void CammerWidget::storeSlider(int slot, int v)
{
    const int g = win->editDetect;
    const int j = selectedROI;
    if (j < 0 || g < 0 || g >= kStages || j >= std::clamp(editStore->roiNum[g], 0, 50))
        return;
    CammerSingleton& e = *editStore;
    RegionParams::store(e.roiFunc[g][j], RegionParams::Slot(slot), paraPage, v, e.roiPara1[g][j],
                        e.roiPara2[g][j], e.roiPara3[g][j]);
    if (recong)
        recong->RunTest(g, j);
}

// Each of the three slider slots passes its slot constant, so the same storeSlider path serves all
// of them.
void CammerWidget::SlotSensitivity(int v)
{
    storeSlider(RegionParams::kFirst, v);
}

void CammerWidget::SlotArea(int v)
{
    storeSlider(RegionParams::kSecond, v);
}

void CammerWidget::SlotMinWH(int v)
{
    storeSlider(RegionParams::kThird, v);
}

// Output groups exist only on stage 0. roiOut is indexed by the region alone, and is bounded by
// kRegionsPerStage rather than roiNum. Indices outside 0..3 are ignored.
void CammerWidget::SlotOutN(int i)
{
    if (win->editDetect != 0 || selectedROI < 0 || selectedROI >= kRegionsPerStage || i < 0 || i > 3)
        return;
    editStore->roiOut[selectedROI] = i;
}

// Switches the region to the algorithm that nextFunc picks for this wizard and camera. The three
// parameters are replaced by that algorithm's initial values before roiFunc changes. The panel is
// then rebuilt, which reloads the sliders on the first page.
void CammerWidget::SlotChangeFunc()
{
    const int g = win->editDetect;
    const int j = selectedROI;
    if (!gpWPara || j < 0 || g < 0 || g >= kStages || j >= std::clamp(editStore->roiNum[g], 0, 50))
        return;
    CammerSingleton& e = *editStore;
    const int next = RegionParams::nextFunc(e.roiFunc[g][j], *gpWPara, isHotCamera);
    // Nothing choosable on this view: the region keeps its algorithm.
    if (next < 0)
        return;
    int a = 0, b = 0, c = 0;
    GetFuncInitParam(next, a, b, c);
    e.roiPara1[g][j] = a;
    e.roiPara2[g][j] = b;
    e.roiPara3[g][j] = c;
    e.roiFunc[g][j] = next;
    ShowHideROIPara();
    paraPage = false;
}

// The page flag flips even when no valid region is selected or the algorithm has no second page.
// In those cases the sliders are not reloaded.
void CammerWidget::SlotChangeParaShow()
{
    const int g = win->editDetect;
    const int j = selectedROI;
    paraPage = !paraPage;
    if (j >= 0 && g >= 0 && g < kStages && j < std::clamp(editStore->roiNum[g], 0, 50)
        && RegionParams::hasSecondPage(editStore->roiFunc[g][j]))
        rangeSliders();
    update();
}
