/*
 * Builds and runs the system parameter screen, a 1800×950 panel whose controls are listed per page
 * in pageControls: 0 common, 1 camera, 3 IO, 4 advanced, 5 record. The page buttons set curPage,
 * and DoChangePage then hides every control and shows only the current page's controls, minus the
 * factory, kernel, mode and simple-display exceptions. Every show refills all controls from
 * gpWParaBak through WizardParaInit, and every hide returns to page 0. The IO and advanced pages
 * ask for root first. paintEvent draws the headings of the current page, then the title bar with
 * the serial text and version.
 */
#include "wizardparawidget.h"

#include "checkbox.h"
#include "closedwithscreen.h"
#include "colorbutton.h"
#include "combobox.h"
#include "edit.h"
#include "editbox.h"
#include "iowidget.h"
#include "main.h"
#include "modifytimewidget.h"
#include "numberinput.h"
#include "numcharinput.h"
#include "panelstyle.h"
#include "paragrouppanel.h"
#include "recordpage.h"
#include "usbpanel.h"
#include "panelwindow.h"
#include "textfit.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTextStream>
#include <optional>

using PanelStyle::message;

namespace {

// Screen size in pixels; the constructor centres the screen on the display with it.
constexpr int kW = 1800;
constexpr int kH = 950;

// Sets the object name and geometry and hands the widget back, so the macros below can create,
// place and assign a control in one statement.
template <typename T>
T* named(T* w, const char* name, const QRect& at)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(at);
    return w;
}

} // namespace

// Each macro creates a control labelled with the given message, names it after its member through
// #var, places it and appends it to pageControls[page]. That page number alone decides when
// DoChangePage shows the control. The EditBox macro passes bounds, unit, type and divisor on
// unchanged, and check boxes are also narrowed to their text by fitWidth.
#define MP_EBOX(var, page, lo, hi, label, unit, type, div, x, y, w, h)                                         \
    var = named(new EditBox(lo, hi, this, message(label), unit, type, div), #var, QRect(x, y, w, h));          \
    pageControls[page] << var
#define MP_CBOX(var, page, label, x, y, w, h)                                                                   \
    var = named(new CheckBox(this, message(label)), #var, QRect(x, y, w, h));                                   \
    var->fitWidth();                                                                                            \
    pageControls[page] << var
#define MP_BTN(var, page, label, x, y, w, h)                                                                    \
    var = named(new ColorButton(message(label), this, 3), #var, QRect(x, y, w, h));                             \
    pageControls[page] << var

// Every combo box of this screen uses the 25-px panel font, with an item height of 50 unless
// another is given.
static ComboBox* comboOf(QWidget* parent, const QStringList& items, int itemHeight = 50)
{
    auto* c = new ComboBox(parent);
    c->setFont(PanelStyle::font(25));
    c->addItems(items);
    c->setItemHeight(itemHeight);
    return c;
}

WizardParaWidget::WizardParaWidget(PanelWindow* parent) : QWidget(parent), win(parent)
{
    setGeometry(PanelStyle::showWidth() / 2 - kW / 2, PanelStyle::showHeight() / 2 - kH / 2, kW, kH);
    setFont(PanelStyle::font(25));
    // s is the unit text of the time boxes; none leaves a box without a unit.
    const QString s = message(Msg::S);
    const QString none;

    // Common page
    MP_EBOX(EBoxTrigDelay1, 0, 0, 10000, Msg::ProcDLY, s, 2, 10, 30, 105, 900, 50);
    MP_EBOX(EBoxTrigDelay2, 0, 0, 10000, Msg::MoldDLY, s, 2, 10, 30, 165, 900, 50);
    MP_EBOX(EBoxReCheck1, 0, 0, 10, Msg::ReMold, none, 0, 1, 30, 275, 900, 50);
    MP_EBOX(EBoxFilterSize, 0, 1, 10, Msg::FilterSize, none, 0, 1, 30, 395, 900, 50);
    // The load replaces an area below 1; the box never offers one.
    MP_EBOX(EBoxArea, 0, 1, 1000, Msg::Area, none, 0, 1, 30, 455, 900, 50);
    MP_CBOX(CBoxProductDetect, 0, Msg::EnableDetectionProd, 930, 115, 440, 50);
    MP_CBOX(CBoxSemiAuto, 0, Msg::Semiauto, 930, 175, 440, 50);
    MP_CBOX(CBoxPosition, 0, Msg::MotionCorrecte, 930, 235, 440, 50);
    // The same-parameter box's label is chosen once, at construction. Two-colour and turntable
    // machines get Msg::ParamSameForAllMold, and every other mode, or no gpWPara, gets
    // Msg::TwoSameParameters.
    const bool twoStations = gpWPara && (gpWPara->machineMode == MachineMode::TwoColour || gpWPara->machineMode == MachineMode::Turntable);
    MP_CBOX(CBoxSamePara, 0, twoStations ? Msg::ParamSameForAllMold : Msg::TwoSameParameters, 930, 295, 440, 50);
    MP_CBOX(CBoxPswUsed, 0, Msg::EnablePassword, 930, 355, 440, 50);
    MP_CBOX(CBoxAutoUpdateTemp, 0, Msg::TemplateAutoUpdate, 930, 415, 440, 50);
    MP_BTN(BtnResetCount, 0, Msg::ResetCount, 1640, 110, 150, 55);
    // Four entries, in the order of gLan, so WizardParaInit can select the current language by its
    // index.
    ComBoxLanguage = named(comboOf(this, {message(Msg::English, 0), message(Msg::English, 1), message(Msg::English, 2), message(Msg::English, 3)}),
                           "ComBoxLanguage", QRect(1640, 175, 150, 55));
    pageControls[0] << ComBoxLanguage;
    MP_BTN(BtnShutDown, 0, Msg::ShutDown, 1640, 240, 150, 55);

    // Camera page
    MP_BTN(BtnRestoreDefault, 1, Msg::RestoreDefault, 220, 60, 120, 60);
    MP_BTN(BtnAutoExpose, 1, Msg::AutoExpos, 350, 60, 120, 60);
    MP_BTN(BtnShowMode, 1, Msg::SimplelyD, 650, 60, 120, 60);
    MP_BTN(BtnChangeCamera, 1, Msg::SwitchC, 780, 60, 120, 60);
    MP_BTN(BtnTuneCamera, 1, Msg::Reordering, 1550, 60, 200, 55);
    MP_EBOX(EBoxExposeTime, 1, 1, 100, Msg::Exposure, none, 0, 1, 30, 120, 900, 50);
    MP_EBOX(EBoxAdjust, 1, 0, 64, Msg::Gain, none, 0, 1, 30, 180, 900, 50);
    // At this point page 1 holds the five camera buttons plus exposure and gain, which are always
    // shown. Every camera control added after them becomes a factory row.
    const int cameraAlways = pageControls[1].size();
    MP_EBOX(EBoxSharp, 1, 0, 100, Msg::Clarity, none, 0, 1, 30, 240, 900, 50);
    MP_EBOX(EBoxContrast, 1, 0, 200, Msg::Truth, none, 0, 1, 30, 300, 900, 50);
    MP_EBOX(EBoxGamma, 1, 0, 250, Msg::Gamma, none, 0, 1, 30, 360, 900, 50);
    MP_EBOX(EBoxSpeed, 1, 0, 32, Msg::CameraSpeed, none, 0, 1, 30, 420, 900, 50);
    MP_EBOX(EBoxDistance, 1, 0, 300, Msg::Distance, none, 0, 1, 30, 480, 900, 50);
    MP_EBOX(EBoxTempRange, 1, 0, 2, Msg::TemperatureRange, none, 0, 1, 30, 540, 900, 50);
    MP_CBOX(CBoxWDR, 1, Msg::AutomaticShading, 930, 70, 870, 50);
    MP_CBOX(CBoxNoLensOpt, 1, Msg::NoLensOptimization, 930, 130, 870, 50);
    MP_CBOX(CBoxColorMode, 1, Msg::ColorCameraInsteadOfMonochrome, 930, 190, 870, 50);
    MP_CBOX(CBoxGrayNotHue, 1, Msg::GrayChannelInsteadOfColor, 930, 250, 870, 50);
    MP_CBOX(CBoxExtTrigger, 1, Msg::UseExternalTrigger, 930, 310, 870, 50);
    MP_CBOX(CBoxRegionKernel, 1, Msg::DisplayAllTheParameters, 930, 370, 870, 50);
    MP_CBOX(CBoxDefect, 1, Msg::EnableTheDefectDetectionAlgorithm, 930, 430, 870, 50);
    MP_CBOX(CBoxSpot, 1, Msg::EnableTheSpotDetectionAlgorithm, 930, 490, 870, 50);
    MP_CBOX(CBoxIgnore, 1, Msg::EnableIgnoreAreaAlgorithm, 930, 550, 870, 50);
    MP_CBOX(CBoxPositionUsed, 1, Msg::EnableManuallyEditingToLocateArea, 930, 610, 470, 50);
    MP_CBOX(CBoxBlack, 1, Msg::EnableBlackArea, 930, 670, 470, 50);
    MP_CBOX(CBoxWhite, 1, Msg::EnableWhiteArea, 930, 730, 470, 50);
    MP_CBOX(CBoxSimilar, 1, Msg::EnableSimilarity, 930, 790, 470, 50);
    // The right column starts beside the 470-px left column of check boxes.
    MP_CBOX(CBoxWhiteNum, 1, Msg::EnableWhiteNumber, 1400, 610, 400, 50);
    MP_CBOX(CBoxTempAlarm, 1, Msg::TemperatureAlarm, 1400, 670, 400, 50);
    MP_CBOX(CBoxMatchBright, 1, Msg::MatchTemplateBrightness, 1400, 730, 400, 50);
    MP_CBOX(CBoxHomography, 1, Msg::AngleCorrection, 1400, 790, 400, 50);
    factoryRows << pageControls[1].mid(cameraAlways);

    // IO page
    MP_EBOX(EBoxNoInputTime, 3, 0, 10000, Msg::ITime, s, 2, 1, 30, 50, 900, 50);
    MP_EBOX(EBoxThimblePulse, 3, 0, 1000, Msg::EjectorP, s, 2, 10, 30, 110, 900, 50);
    MP_EBOX(EBoxClosePulse, 3, 0, 1000, Msg::ClampP, s, 2, 10, 30, 170, 900, 50);
    MP_EBOX(EBoxPreCut, 3, 0, 100, Msg::PreCut, s, 2, 10, 30, 230, 900, 50);
    MP_EBOX(EBoxInConfirm, 3, 0, 100, Msg::ShakeEraseTime, s, 2, 10, 30, 290, 900, 50);
    ComBoxIn4Use = named(comboOf(this, {message(Msg::Port4Reserved), message(Msg::Input4Open), message(Msg::Input4Safety), message(Msg::Input4Back)}), "ComBoxIn4Use",
                         QRect(765, 360, 130, 50));
    ComBoxOut4Use = named(comboOf(this, {message(Msg::Port4Reserved), message(Msg::Output4Clmp), message(Msg::Output4Thim), message(Msg::Output4Alrm)}), "ComBoxOut4Use",
                          QRect(765, 420, 130, 50));
    pageControls[3] << ComBoxIn4Use << ComBoxOut4Use;
    // Pointers to the four members let one loop create, name (ComBoxOutPolarity1 to 4), place and
    // list them. Each one is a factory row, and paintEvent draws their labels under the same
    // condition.
    ComboBox** polarity[4] = {&ComBoxOutPolarity1, &ComBoxOutPolarity2, &ComBoxOutPolarity3, &ComBoxOutPolarity4};
    for (int o = 0; o < 4; ++o) {
        *polarity[o] = named(comboOf(this, {message(Msg::Break), message(Msg::Close)}),
                             QString("ComBoxOutPolarity%1").arg(o + 1).toLatin1().constData(),
                             QRect(765, 480 + 60 * o, 130, 50));
        pageControls[3] << *polarity[o];
        factoryRows << *polarity[o];
    }
    MP_CBOX(CBoxStopClamp, 3, Msg::StopClampingWhenStoppingDetection, 930, 60, 870, 50);
    MP_CBOX(CBoxCutThimbleOnClamp, 3, Msg::CutEjectorWhenClamping, 930, 120, 870, 50);
    MP_CBOX(CBoxNoThimbleInProduct, 3, Msg::NoEjectorSignalControlInProd, 930, 180, 870, 50);
    MP_CBOX(CBoxThimblePulse, 3, Msg::EjectorPulseWhenNGInProdDont, 930, 240, 870, 50);
    MP_CBOX(CBoxOutPulse, 3, Msg::OKAndNGOutputPulses, 930, 300, 870, 50);
    MP_CBOX(CBoxCutCloseTime, 3, Msg::CutTheClampingAtFixedTimeAfter, 930, 360, 870, 50);
    MP_CBOX(CBoxCutThimbleTime, 3, Msg::CutTheEjectorAtFixedTimeAfter, 930, 420, 870, 50);
    MP_CBOX(CBoxDoorTrigger, 3, Msg::SafetyDoorTriggerDetection, 930, 480, 870, 50);
    MP_CBOX(CBoxDoorClearAlarm, 3, Msg::OpenTheSafetyDoorToLiftThe, 930, 540, 870, 50);
    MP_CBOX(CBoxCutThimbleOnAlarm, 3, Msg::CutEjectorSignalWhenProDetectAlarm, 930, 600, 870, 50);
    MP_CBOX(CBoxCutCloseOnAlarm, 3, Msg::CutClampSignalWhenMoldDetectAlarm, 930, 660, 870, 50);
    QStringList ports;
    // Eight entries, COM1 to COM8, matching the clamp of comNo to 0..7 in WizardParaInit.
    for (int i = 1; i <= 8; ++i)
        ports << QString("  COM%1").arg(i);
    ComBoxCom = named(comboOf(this, ports), "ComBoxCom", QRect(1630, 60, 160, 50));
    factoryRows << ComBoxCom;
    ComBoxMachineMode = named(comboOf(this, {message(Msg::Standard), message(Msg::TwoColor), message(Msg::Turntable)}), "ComBoxMachineMode",
                              QRect(1630, 120, 160, 50));
    ComBoxSubMode = named(comboOf(this, {message(Msg::LeftMoldSide), message(Msg::RightMoldSide), message(Msg::AllMolds)}), "ComBoxSubMode",
                          QRect(1630, 180, 160, 50));
    // The sub-mode box is listed on page 3, but DoChangePage and SlotChangeSysFun show it only for
    // machine modes 1 and 2.
    pageControls[3] << ComBoxCom << ComBoxMachineMode << ComBoxSubMode;
    connect(ComBoxMachineMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WizardParaWidget::SlotChangeSysFun);

    // Advanced page
    MP_EBOX(EBoxSearchMargin, 4, 1, 8000, Msg::Offset, none, 0, 1, 30, 310, 870, 50);
    MP_EBOX(EBoxAmplify, 4, 0, 4, Msg::Amplify, none, 0, 1, 30, 365, 870, 50);
    MP_EBOX(EBoxMinSpot, 4, 1, 20, Msg::MinSpot, none, 0, 1, 30, 420, 870, 50);
    MP_EBOX(EBoxSearchAngle, 4, 0, 180, Msg::Angle, none, 0, 1, 30, 475, 870, 50);
    MP_EBOX(EBoxLcdOff, 4, 30, 9999, Msg::ScrOff, s, 0, 1, 30, 530, 870, 50);
    EBoxLcdOff->setUse0(true);
    MP_EBOX(EBoxLogout, 4, 0, 1000, Msg::ALogout, s, 0, 1, 30, 585, 870, 50);
    MP_EBOX(EBoxTempNum, 4, 1, 100, Msg::TempNumber, none, 0, 1, 30, 640, 870, 50);
    MP_EBOX(EBoxPicNumNG, 4, 0, 500, Msg::NGRec, none, 0, 1, 30, 695, 870, 50);
    MP_EBOX(EBoxPicNumOK, 4, 0, 500, Msg::OKRec, none, 0, 1, 30, 750, 870, 50);
    // With gLan 3 the password edits are 195 px wide instead of 250 and sit further right.
    // paintEvent matches this by starting the second label 420 px, instead of 350, after the
    // column start.
    const bool ja = gLan == 3;
    EditPwdNew = named(new Edit(5, this, 1), "EditPwdNew", QRect(ja ? 1130 : 1020, 115, ja ? 195 : 250, 50));
    EditPwdConfirm = named(new Edit(5, this, 1), "EditPwdConfirm", QRect(ja ? 1425 : 1370, 115, ja ? 195 : 250, 50));
    EditPwdNew->setEchoMode(QLineEdit::Password);
    EditPwdConfirm->setEchoMode(QLineEdit::Password);
    pageControls[4] << EditPwdNew << EditPwdConfirm;
    MP_BTN(BtnChangePwd, 4, Msg::ChangePWD, 1630, 115, 150, 50);
    MP_BTN(BtnModifyTime, 4, Msg::ModifyTime, 560, 245, 150, 60);
    MP_BTN(BtnExit, 4, Msg::Exit, 720, 180, 150, 60);
    MP_BTN(BtnCalibration, 4, Msg::CalibrateTouchScreen, 720, 245, 150, 60);
    MP_BTN(BtnRestoreFactory, 4, Msg::RestoreFactorySet, 1630, 225, 150, 50);
    MP_BTN(BtnVersion, 4, Msg::VersionLibrary, 1630, 280, 150, 50);
    MP_CBOX(CBoxFactoryShown, 4, Msg::DisplayFactoryParam, 930, 170, 870, 50);
    MP_CBOX(CBoxSnapButton, 4, Msg::DisplayManualSnapshot, 930, 225, 870, 50);
    MP_CBOX(CBoxPswNoDetect, 4, Msg::DontDetectThisPasswordProtection, 930, 280, 870, 50);
    MP_CBOX(CBoxPswAddTemp, 4, Msg::AddToTemplatePasswordProtection, 930, 335, 870, 50);
    MP_CBOX(CBoxPswStop, 4, Msg::StopDetectPasswordProtection, 930, 390, 870, 50);
    MP_CBOX(CBoxSaveOriginal, 4, Msg::SaveAllAsTestImages, 930, 445, 870, 50);
    MP_CBOX(CBoxDefectInvert, 4, Msg::NGImage, 930, 500, 870, 50);
    MP_CBOX(CBoxRealTimeROI, 4, Msg::RealTimeDisplayROI, 930, 555, 870, 50);
    MP_CBOX(CBoxStatistics, 4, Msg::EnableResultStatistics, 930, 610, 720, 50);
    MP_CBOX(CBoxUseLog, 4, Msg::UseLog, 930, 665, 870, 50);
    MP_CBOX(CBoxTempButton, 4, Msg::TemperatureWaveform, 930, 720, 870, 50);

    // The page bar
    BtnToCommon = named(new ColorButton(message(Msg::SystemParam), this, 3), "BtnToCommon", QRect(45, 845, 210, 90));
    BtnToCamera = named(new ColorButton(message(Msg::CameraParam), this, 3), "BtnToCamera", QRect(345, 845, 210, 90));
    BtnToNetwork = named(new ColorButton(message(Msg::NetworkParam), this, 3), "BtnToNetwork", QRect(645, 845, 210, 90));
    BtnToIO = named(new ColorButton(message(Msg::InputOutput), this, 3), "BtnToIO", QRect(945, 845, 210, 90));
    BtnToAdvance = named(new ColorButton(message(Msg::AdvancedParam), this, 3), "BtnToAdvance", QRect(1245, 845, 210, 90));
    BtnConfirm = named(new ColorButton(message(Msg::Confirm), this, 3), "BtnConfirm", QRect(1545, 845, 210, 90));
    connect(BtnToCommon, &QPushButton::clicked, this, &WizardParaWidget::SlotToCommon);
    connect(BtnToCamera, &QPushButton::clicked, this, &WizardParaWidget::SlotToCamera);
    connect(BtnToIO, &QPushButton::clicked, this, &WizardParaWidget::SlotToIO);
    connect(BtnToAdvance, &QPushButton::clicked, this, &WizardParaWidget::SlotToAdvance);
    // Confirm ends the screen through accept.
    connect(BtnConfirm, &QPushButton::clicked, this, &WizardParaWidget::accept);
    connect(BtnChangePwd, &QPushButton::clicked, this, &WizardParaWidget::ChangePwd);
    connect(BtnResetCount, &QPushButton::clicked, this, &WizardParaWidget::ResetTotal);
    connect(BtnShutDown, &QPushButton::clicked, this, &WizardParaWidget::SlotShutDown);
    connect(ComBoxLanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WizardParaWidget::SlotChangeLan);
    connect(BtnModifyTime, &QPushButton::clicked, this, &WizardParaWidget::SlotModifyTime);
    connect(BtnExit, &QPushButton::clicked, this, &WizardParaWidget::SlotExit);
    connect(BtnCalibration, &QPushButton::clicked, this, &WizardParaWidget::SlotCalibration);
    connect(BtnRestoreFactory, &QPushButton::clicked, this, &WizardParaWidget::SlotRestoreFactorySet);
    connect(BtnVersion, &QPushButton::clicked, this, &WizardParaWidget::SlotToVerion);
    connect(BtnToNetwork, &QPushButton::clicked, this, &WizardParaWidget::SlotToNetwork);
    // The time-setting widget is created without a parent.
    modifyTimeWidget = new ModifyTimeWidget;
    exitProcess = [](int status) { Exit(status); };

    // Camera boxes pass each value change on at once to their setters, rather than waiting for
    // Confirm.
    connect(EBoxExposeTime, &EditBox::valueChanged, this, &WizardParaWidget::SetExposeTime);
    connect(EBoxAdjust, &EditBox::valueChanged, this, &WizardParaWidget::SetAdjust);
    connect(EBoxSharp, &EditBox::valueChanged, this, &WizardParaWidget::SetSharp);
    connect(EBoxContrast, &EditBox::valueChanged, this, &WizardParaWidget::SetContrast);
    connect(EBoxGamma, &EditBox::valueChanged, this, &WizardParaWidget::SetGamma);
    connect(EBoxDistance, &EditBox::valueChanged, this, &WizardParaWidget::SetDistance);
    connect(EBoxTempRange, &EditBox::valueChanged, this, &WizardParaWidget::SetTemperature);
    connect(CBoxWDR, &QCheckBox::stateChanged, this, &WizardParaWidget::SetAutoWDR);
    connect(BtnChangeCamera, &QPushButton::clicked, this, &WizardParaWidget::SlotChangeCamera);
    connect(BtnRestoreDefault, &QPushButton::clicked, this, &WizardParaWidget::SlotRestoreDefaultSettings);
    connect(BtnAutoExpose, &QPushButton::clicked, this, &WizardParaWidget::SlotAutoExposeTime);
    connect(BtnTuneCamera, &QPushButton::clicked, this, &WizardParaWidget::SlotTuneCamera);
    connect(BtnShowMode, &QPushButton::clicked, this, &WizardParaWidget::SlotChangeShowMode);
    // Page changes follow the boxes that decide which rows a page shows.
    connect(CBoxRegionKernel, &QCheckBox::stateChanged, this, [this] { update(); });

    // Single shot: one timeout ends an auto-exposure run, and every hide abandons a run still
    // pending.
    autoExposeTimer = new QTimer(this);
    autoExposeTimer->setSingleShot(true);
    connect(autoExposeTimer, &QTimer::timeout, this, &WizardParaWidget::SlotAutoExposeTimeTimeout);

    // serialText takes only the first whitespace-separated word of serialNB.txt in the working
    // folder. When the file is missing, the title bar shows no serial.
    QFile serial("serialNB.txt");
    if (serial.open(QIODevice::ReadOnly)) {
        QTextStream in(&serial);
        in >> serialText;
    }
    // The folder is made before ParaGroupPanel is built.
    if (!QDir("paraGroup").exists())
        QDir().mkpath("paraGroup");
    paraGroups = new ParaGroupPanel(this);
    usbPanel = new UsbPanel(this);
    recordPage = new RecordPage(this);
    // The parameter-group and USB controls and the record button join the advanced page, and the
    // record page's own controls form page 5, so DoChangePage shows and hides them with the rest.
    for (QWidget* c : paraGroups->controls() + usbPanel->controls())
        pageControls[4] << c;
    pageControls[4] << recordPage->BtnToRecord;
    for (QWidget* c : recordPage->controls())
        pageControls[5] << c;
    ioWidget = new IOWidget(this);
    hide();
}

// Shows message n in the shared warning box and waits for it to close. Without a box, nothing is
// shown.
void WizardParaWidget::warn(Msg n)
{
    if (!gpWarnBox)
        return;
    gpWarnBox->setText(message(n));
    gpWarnBox->exec();
}

// A null screen only hides this one.
void WizardParaWidget::leaveFor(QWidget* screen)
{
    hide();
    if (screen) {
        screen->show();
        screen->raise();
    }
}

// The number pads are hidden, then every control of every page, before the current page's controls
// are shown again. Skipped are factory rows while the factory box is unticked, filter size and
// area while the region-kernel box is ticked, the sub-mode box for modes other than 1 and 2, and
// in simple display whatever simpleHidden returns.
void WizardParaWidget::DoChangePage()
{
    if (gpNumPad)
        gpNumPad->HideUpdate();
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
    for (const auto& page : pageControls)
        for (QWidget* w : page)
            w->hide();
    for (QWidget* b : {BtnToCommon, BtnToCamera, BtnToNetwork, BtnToIO, BtnToAdvance, BtnConfirm})
        b->setVisible(!isSimpleShow);
    // The way out of the simple display is its own button, which stays.
    BtnShowMode->setText(message(isSimpleShow ? Msg::CompletelyD : Msg::SimplelyD));
    const QVector<QWidget*> simple = isSimpleShow ? simpleHidden() : QVector<QWidget*>();
    // A curPage outside 0..5 leaves every control hidden.
    if (curPage >= 0 && curPage < 6) {
        const bool factory = CBoxFactoryShown->isChecked();
        const bool kernel = CBoxRegionKernel->isChecked();
        const int mode = ComBoxMachineMode->currentIndex();
        for (QWidget* w : pageControls[curPage]) {
            if (!factory && factoryRows.contains(w))
                continue;
            if (kernel && (w == EBoxFilterSize || w == EBoxArea))
                continue;
            if (w == ComBoxSubMode && mode != 1 && mode != 2)
                continue;
            if (simple.contains(w))
                continue;
            w->show();
        }
    }
    update();
}

// Pressing the current page again does nothing, so the number pads stay and nothing is redrawn.
void WizardParaWidget::SlotToCommon()
{
    if (curPage == 0)
        return;
    curPage = 0;
    DoChangePage();
}

void WizardParaWidget::SlotToCamera()
{
    if (curPage == 1)
        return;
    curPage = 1;
    DoChangePage();
}

// True only after switching. False when the page is already current, when root is not granted, or
// when the screen was hidden or an alarm took the panel during the login.
bool WizardParaWidget::enterGuardedPage(int page)
{
    if (curPage == page)
        return false;
    if (!rootAskedHere())
        return false;
    // The login box runs its own event loop while the cycle goes on: an NG
    // alarm raised meanwhile has closed this screen and owns the panel now.
    if (!isVisible() || win->screenState == ScreenState::Alarm)
        return false;
    curPage = page;
    DoChangePage();
    return true;
}

// Without win nothing is asked. Access counts only when CheckRoot grants it and the
// ClosedWithScreen guard made for this screen and gpPasswordBox does not report closed.
bool WizardParaWidget::rootAskedHere()
{
    if (!win)
        return false;
    const ClosedWithScreen interrupted(this, gpPasswordBox, QDialog::Rejected);
    const bool granted = win->CheckRoot();
    return granted && !interrupted.closed();
}

void WizardParaWidget::SlotToIO()
{
    enterGuardedPage(3);
}

void WizardParaWidget::SlotToAdvance()
{
    enterGuardedPage(4);
}

// Runs on every machine mode change and keeps the same rule as DoChangePage: the sub-mode box
// shows only on page 3 and for modes 1 and 2.
void WizardParaWidget::SlotChangeSysFun(int index)
{
    ComBoxSubMode->hide();
    if (curPage == 3 && (index == 1 || index == 2))
        ComBoxSubMode->show();
}

// Every show refills the controls from gpWParaBak before the base class shows the screen,
// replacing whatever the boxes held before.
void WizardParaWidget::showEvent(QShowEvent* e)
{
    WizardParaInit();
    QWidget::showEvent(e);
}

// Any pending auto-exposure is stopped, and the page goes back to 0, so the next show opens on the
// common page.
void WizardParaWidget::hideEvent(QHideEvent* e)
{
    abandonAutoExpose();
    curPage = 0;
    DoChangePage();
    QWidget::hideEvent(e);
}

void WizardParaWidget::WizardParaInit()
{
    // Loading starts at camera 1 (curCamera 0) in the full display.
    curCamera = 0;
    isSimpleShow = 0;
    const WizardPara& p = *gpWParaBak;
    EBoxTrigDelay1->setValue(p.trigInDelay[0]);
    EBoxTrigDelay2->setValue(p.trigInDelay[1]);
    EBoxReCheck1->setValue(p.reCheckNum);
    EBoxFilterSize->setValue(p.defectKernel);
    EBoxArea->setValue(p.defectArea);
    CBoxProductDetect->setValue(p.isProductDetect);
    CBoxSemiAuto->setValue(p.isSemiAuto);
    // The box takes positionMode plus one: mode 0 gives value 1.
    CBoxPosition->setValue(p.positionMode + 1);
    CBoxSamePara->setValue(p.isSamePara);
    CBoxPswUsed->setValue(p.isPswUsed);
    CBoxAutoUpdateTemp->setValue(p.isAutoUpdateTemp);
    {
        // Blocked so that selecting the current language does not run SlotChangeLan.
        const QSignalBlocker quiet(ComBoxLanguage);
        ComBoxLanguage->setCurrentIndex(gLan);
    }
    EBoxSpeed->setValue(p.cameraSpeed);
    CBoxColorMode->setValue(p.isColorMode);
    CBoxGrayNotHue->setValue(p.isGrayNotHue);
    CBoxExtTrigger->setValue(p.isExtTrigger);
    {
        // Showing the screen re-applies shading through the camera boxes below.
        const QSignalBlocker quiet(CBoxWDR);
        CBoxWDR->setValue(p.isWDR);
    }
    CBoxNoLensOpt->setValue(p.isNoLensOpt);
    CBoxDefect->setValue(p.isDefectUsed);
    CBoxSpot->setValue(p.isSpotUsed);
    CBoxIgnore->setValue(p.isIgnoreUsed);
    CBoxPositionUsed->setValue(p.isPositionUsed);
    CBoxWhite->setValue(p.isWhiteUsed);
    CBoxBlack->setValue(p.isBlackUsed);
    CBoxWhiteNum->setValue(p.isWhiteNumUsed);
    CBoxTempAlarm->setValue(p.isTempUsed);
    CBoxSimilar->setValue(p.isSimilarUsed);
    CBoxMatchBright->setValue(p.isMatchBright);
    CBoxHomography->setValue(p.isHomography);
    CBoxRegionKernel->setValue(p.isRegionKernel);
    // Stored indices are clamped to each box's items, so an out-of-range value selects the nearest
    // item: comNo 9 selects COM8.
    ComBoxCom->setCurrentIndex(qBound(0, int(p.comNo), 7));
    EBoxNoInputTime->setValue(p.noInputTime);
    EBoxPreCut->setValue(p.preCutTime);
    EBoxThimblePulse->setValue(p.thimbleReHold);
    EBoxClosePulse->setValue(p.closeReHold);
    EBoxInConfirm->setValue(p.inConfirmTime);
    ComBoxIn4Use->setCurrentIndex(qBound(0, int(p.in3Source), 3));
    ComBoxOut4Use->setCurrentIndex(qBound(0, int(p.mirrorOutput), 3));
    ComboBox* polarity[4] = {ComBoxOutPolarity1, ComBoxOutPolarity2, ComBoxOutPolarity3, ComBoxOutPolarity4};
    for (int o = 0; o < 4; ++o)
        polarity[o]->setCurrentIndex(p.outPolarity[o] ? 1 : 0);
    CBoxCutThimbleOnClamp->setValue(p.isCutThimbleOnClamp);
    CBoxStopClamp->setValue(p.isStopClamp);
    CBoxNoThimbleInProduct->setValue(p.isNoThimbleInProduct);
    CBoxThimblePulse->setValue(p.isThimblePulse);
    CBoxCutCloseTime->setValue(p.isCutCloseTimed);
    CBoxCutThimbleTime->setValue(p.isCutThimbleTimed);
    CBoxDoorClearAlarm->setValue(p.isDoorClearAlarm);
    CBoxDoorTrigger->setValue(p.isDoorTrigger);
    CBoxOutPulse->setValue(p.isOutPulse);
    // Signals stay on here, so a changed mode runs SlotChangeSysFun, and the DoChangePage at the
    // end applies the same visibility again.
    ComBoxMachineMode->setCurrentIndex(qBound(0, int(p.newMachineMode), 2));
    ComBoxSubMode->setCurrentIndex(qBound(0, int(p.subMode), 2));
    CBoxCutThimbleOnAlarm->setValue(p.isCutThimbleOnAlarm);
    CBoxCutCloseOnAlarm->setValue(p.isCutCloseOnAlarm);
    EBoxSearchMargin->setValue(p.searchMargin);
    EBoxTempNum->setValue(p.tempNum);
    EBoxPicNumNG->setValue(p.picNumNG);
    EBoxPicNumOK->setValue(p.picNumOK);
    EBoxLcdOff->setValue(p.lcdOffTime);
    EBoxAmplify->setValue(p.amplify);
    EBoxLogout->setValue(p.logoutTime);
    EBoxMinSpot->setValue(p.openKernel);
    EBoxSearchAngle->setValue(p.searchAngle);
    CBoxFactoryShown->setValue(p.isFactoryShown);
    CBoxSnapButton->setValue(p.isSnapButton);
    CBoxTempButton->setValue(p.isTempButton);
    CBoxPswNoDetect->setValue(p.isPswNoDetect);
    CBoxPswAddTemp->setValue(p.isPswAddTemp);
    CBoxPswStop->setValue(p.isPswStop);
    CBoxStatistics->setValue(p.isStatistics);
    CBoxDefectInvert->setValue(p.isDefectInvert);
    CBoxRealTimeROI->setValue(p.isRealTimeROI);
    CBoxUseLog->setValue(p.isUseLog);
    // This box shows the main window's current flag rather than a value of the parameter set, and
    // is unticked without a main window.
    CBoxSaveOriginal->setValue(win ? win->isSaveOriginal : false);
    EditPwdNew->clear();
    EditPwdConfirm->clear();
    paraGroups->init();
    loadCameraBoxes();
    // Run last, so visibility follows the factory, region-kernel and machine-mode values just
    // loaded.
    DoChangePage();
}

void WizardParaWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width(), H = height();
    // The simple display draws no background.
    if (!isSimpleShow)
        PanelStyle::drawBackground(p, QRect(0, 0, W, H));
    const QColor cyan(0, 255, 255);
    auto text = [&p](const QRect& r, const QString& t, const QColor& c, int px) {
        p.setFont(PanelStyle::font(px));
        p.setPen(c);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, t);
    };
    auto line = [&p, W](int x, int y) {
        PanelStyle::drawPicture(p, QRect(x, y, W / 2 - 30, 5), gpPixmapLine, QColor(0, 160, 200));
    };
    // In the simple display, every page other than 0 is drawn as the camera page.
    const int page = isSimpleShow && curPage != 0 ? 1 : curPage;
    std::optional<Msg> title;
    switch (page) {
    case 0:
        title = Msg::SystemParamTitle;
        text(QRect(30, 60, 300, 50), message(Msg::Delay), cyan, 30);
        line(30, 110);
        text(QRect(30, 235, 300, 50), message(Msg::NGRedetectTimes), cyan, 30);
        line(30, 285);
        // The filter heading shows only while the filter and area boxes do, the same region-kernel
        // condition DoChangePage uses.
        if (!CBoxRegionKernel->isChecked()) {
            text(QRect(30, 350, W / 2 - 30, 50), message(Msg::UseTheSameFilterSizeAndMax), cyan, 30);
            line(30, 400);
        }
        text(QRect(W / 2 + 30, 60, 300, 50), message(Msg::FunctionSettings), cyan, 30);
        line(W / 2 + 30, 110);
        break;
    case 1:
        title = Msg::CameraParamTitle;
        {
            const QString heading = message(Msg::ParamC).arg(curCamera + 1);
            text(cameraHeadingBox(), heading, cyan, cameraHeadingPixelSize(heading));
        }
        text(QRect(485, 60, 300, 50), message(Msg::UnitMs), Qt::green, 25);
        line(30, 123);
        // In the simple display the camera page stops here, drawing no title bar, serial text or
        // version.
        if (isSimpleShow)
            return;
        break;
    case 3:
        title = Msg::InputOutputSettings;
        text(QRect(30, 360, 300, 50), message(Msg::Iuput4UsedFor), Qt::yellow, 28);
        text(QRect(30, 420, 300, 50), message(Msg::Output4UsedFor), Qt::yellow, 28);
        // These labels follow the factory box, as their polarity combos do.
        if (CBoxFactoryShown->isChecked()) {
            const Msg labels[4] = {Msg::Output1InitialState, Msg::Output2InitialState, Msg::AlarmInitialState,
                                   Msg::Output4InitialState};
            for (int o = 0; o < 4; ++o)
                text(QRect(30, 480 + 60 * o, 300, 50), message(labels[o]), Qt::yellow, 28);
        }
        break;
    case 4: {
        title = Msg::AdvancedParamTitle;
        text(QRect(30, 60, 600, 50), message(Msg::ParameterGroup), cyan, 30);
        line(30, 110);
        line(30, 310);
        text(QRect(W / 2 + 30, 60, 300, 50), message(Msg::PasswordSettings), cyan, 30);
        line(W / 2 + 30, 110);
        // Each label has the room up to its edit, written smaller when the
        // language needs more.
        auto label = [&](int x, const QWidget* edit, Msg n) {
            // Each label's room runs from x to 4 px before its edit. The size falls from 25 one
            // pixel at a time, but not below 14: a text too wide at 25 that fits at 22 is drawn at
            // 22.
            const QRect room(x, 117, edit->x() - x - 4, 50);
            int px = 25;
            while (px > 14 && QFontMetrics(PanelStyle::font(px)).horizontalAdvance(message(n)) > room.width())
                --px;
            text(room, message(n), Qt::yellow, px);
        };
        label(W / 2 + 30, EditPwdNew, Msg::New);
        label(W / 2 + 30 + (gLan == 3 ? 420 : 350), EditPwdConfirm, Msg::ConfirmPassword);
        line(W / 2 + 30, 170);
        break;
    }
    case 5:
        title = Msg::OpRecord;
        break;
    default:
        break;
    }
    PanelStyle::drawPicture(p, QRect(0, 0, W, 50), gpPixmapTitle, QColor(20, 40, 70));
    QFont serif("times");
    serif.setPixelSize(14);
    p.setFont(serif);
    p.setPen(Qt::yellow);
    p.drawText(QRect(5, 0, W, 50), Qt::AlignLeft | Qt::AlignVCenter, serialText);
    p.setFont(PanelStyle::font(30));
    p.setPen(cyan);
    // A page without a title, page 2 or any other, gets empty centre text.
    p.drawText(QRect(0, 0, W, 50), Qt::AlignCenter, title ? message(*title) : QString());
    p.setFont(PanelStyle::font(32));
    p.setPen(Qt::yellow);
    // Q when gisCut is set, otherwise V, followed by MP_SYS_VERSION, drawn in the title bar's last
    // 235 px.
    p.drawText(QRect(W - 235, 0, W, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QString("%1%2").arg(gisCut ? "Q" : "V").arg(MP_SYS_VERSION));
}

// Fits the heading into cameraHeadingBox with kHeadingFlags, starting from 30 px and going no
// lower than kSmallestHeading; paintEvent draws the camera heading at the returned size.
int WizardParaWidget::cameraHeadingPixelSize(const QString& heading)
{
    return TextFit::pixelSize(heading, cameraHeadingBox(), kHeadingFlags, 30, kSmallestHeading);
}
