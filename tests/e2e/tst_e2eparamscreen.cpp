// The system parameter screen against the running panel: a mould delay and
// a clamp output polarity committed on the screen are what mouldpanel, started
// again on the same working folder, drives on the IO board's serial line.
#include "panelfixture.h"
#include "panelrun.h"

#include "checkbox.h"
#include "colorbutton.h"
#include "choosebox.h"
#include "combobox.h"
#include "controlport.h"
#include "editbox.h"
#include "main.h"
#include "messagetable.h"
#include "mojuwizard.h"
#include "paramdatabases.h"
#include "warnbox.h"
#include "wizardpara.h"
#include "wizardparawidget.h"

#include <QtTest>

namespace {

const QString kCamera = PanelRun::camera();

} // namespace

class TstE2EParamScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!pMutexIO)
            pMutexIO = new QMutex;
        if (!pMutexSaveFail)
            pMutexSaveFail = new QMutex;
        for (int i = 0; i < 8; ++i)
            if (!pMutex[i])
                pMutex[i] = new QMutex;
        fillMessageTable();
    }

    void committedDelayAndPolarityDriveTheRestartedPanel()
    {
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=5", "reCheckNum=0"})),
                 qPrintable(run.error));

        // The engineer's session: the panel on the same folder and camera,
        // without its IO board.
        {
            const QString here = QDir::currentPath();
            QDir::setCurrent(run.work);
            qputenv("MOULDPANEL_SERIAL", "/nonexistent/ttyIO");
            qputenv("MOULDPANEL_MVSIM_CAMERAS", kCamera.toLatin1());
            qputenv("MOULDPANEL_ROOT", QFileInfo(run.work + "/../root").absoluteFilePath().toLocal8Bit());
            auto* w = new MoJuWizard;
            for (QTimer* t : {w->runTimer, w->fpsTimer, w->checkDateTimer})
                t->stop();
            w->show();
            if (gpWarnBox)
                gpWarnBox->hide();
            w->SlotSystemPara();
            WizardParaWidget* s = w->wizardParaWidget;
            QVERIFY(s->isVisible());
            QCOMPARE(s->EBoxTrigDelay2->value(), 5);
            w->accessLevel = AccessLevel::Administrator;
            QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
            s->CBoxFactoryShown->setValue(1);
            QTest::mouseClick(s->BtnToCommon, Qt::LeftButton);
            s->EBoxTrigDelay2->setValue(25);
            QTest::mouseClick(s->BtnToIO, Qt::LeftButton);
            QVERIFY(s->ComBoxOutPolarity1->isVisible());
            s->ComBoxOutPolarity1->setCurrentIndex(1 - s->ComBoxOutPolarity1->currentIndex());
            panel::answerNextModal(true);
            QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
            QVERIFY(!s->isVisible());
            QCOMPARE(gpWPara->trigInDelay[1], 25);
            QCOMPARE(gpWPara->outPolarity[0], 1);
            w->FLushAll();
            delete w;
            delete gpWPara;
            gpWPara = nullptr;
            delete gpWParaBak;
            gpWParaBak = nullptr;
            QDir::setCurrent(here);
        }

        // The clamp output now rests active-high on the line: its bit is set
        // at rest and cleared while the mould is held.
        constexpr int rest = PanelWords::rest | PanelWords::clamp;
        QVERIFY2(run.start(kCamera, rest), qPrintable(run.error + run.log().right(3000)));
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        const double hold = run.waitWord(PanelWords::rest, t0, 5000);
        QVERIFY2(hold >= 0, qPrintable(run.log().right(3000)));
        const double release = run.waitWord(rest, hold, 15000);
        QVERIFY2(release >= 0, qPrintable(run.log().right(3000)));
        // Released after the new delay of 2.5 s, not the old 0.5 s.
        QVERIFY2(release - t0 >= 2450, qPrintable(QString::number(release - t0)));
        for (int word : run.words(t0))
            QCOMPARE(word & PanelWords::alarm, 0);
    }
};

QTEST_MAIN(TstE2EParamScreen)
#include "tst_e2eparamscreen.moc"
