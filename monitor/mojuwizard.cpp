/*
 * Sets up the main window and the shared state around it. It registers the window as gpWin, takes
 * the display size from the primary screen, opens the parameter databases, loads the wizard
 * parameters and copies them into globals, then creates the control port.
 */
#include "mojuwizard.h"

#include "controlport.h"
#include "main.h"
#include "paramdatabases.h"
#include "wizardpara.h"

#include <QApplication>
#include <QScreen>

MoJuWizard::MoJuWizard(QWidget* parent) : MoJuWizardBase(parent)
{
    gpWin = this;
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    // QRect's right and bottom edges are inclusive, hence the +1: left 0 and right 1919 give 1920.
    gShowW = g.right() - g.left() + 1;
    gShowH = g.bottom() - g.top() + 1;
    ParamDatabases::open(this);
    gpWPara = new WizardPara;
    gpWPara->LoadDatafromFile();
    gpWParaBak = new WizardPara;
    gisUseStatistics = gpWPara->isStatistics;
    curStage = gpWPara->isProductDetect == 1 ? 0 : 1;
    gTempNum = gpWPara->tempNum;
    gPicNumNG = gpWPara->picNumNG;
    gPicNumOK = gpWPara->picNumOK;
    gisCOM = gpWPara->comNo;
    gisGrayHue = gpWPara->isGrayNotHue;
    gisCut = 1 - gpWPara->isNoLensOpt;
    gisColor = gpWPara->isColorMode;
    gpControlIO = new ControlPort();
    gisRunWTD = true;
}
