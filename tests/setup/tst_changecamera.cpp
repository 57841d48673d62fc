// Camera reassignment on a whole main window: swapped numbers stored in
// "SN.db" with their records, a number chosen twice refused, and nothing
// stored while simulated cameras stand in.
#include "paramscreenfixture.h"
#include "setupfiles.h"
#include "panelstyle.h"
#include "modalanswers.h"
#include "colorbutton.h"
#include "combobox.h"
#include "paramdatabases.h"
#include "setuptexts.h"
#include "warnbox.h"
#include "widgetchangecamera.h"
#include "wizardparawidget.h"

#include <QtTest>

using namespace panel;

// Each test function starts a fresh working folder with two cameras through the fixture's start in
// init and stops it in cleanup, so every function sees the factory pairing and no stored swap from
// an earlier one.
class TstChangeCamera : public QObject, public ParamScreenFixture {
    Q_OBJECT
    WidgetChangeCamera* c = nullptr;

    static QString serial(int slot)
    {
        QSqlQuery q(QSqlDatabase::database(ParamDatabases::kSerialConnection));
        q.prepare("SELECT value FROM sysparam WHERE name=?");
        q.addBindValue(QString("serialNB%1").arg(slot));
        q.exec();
        return q.next() ? q.value(0).toString() : QString("<none>");
    }
    // The whole file as bytes, empty when it cannot be opened, so a refusal can be checked to have
    // written nothing byte for byte.
    static QByteArray snBytes()
    {
        QFile f("SN.db");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Runs once for the whole run, before init builds the first window.
    void initTestCase()
    {
        initProcess();
        gLan = 1;
    }
    void init()
    {
        // Two cameras, so each selector offers two entries and a third selector does not exist.
        start(2);
        c = w->widgetChangeCamera;
        c->show();
        c->raise();
    }
    void cleanup() { stop(); }

    void builtForTheViews()
    {
        QCOMPARE(c->size(), QSize(550, 560));
        QCOMPARE(c->selector(0)->count(), 2);
        QCOMPARE(c->selector(0)->currentIndex(), 0);
        QCOMPARE(c->selector(1)->currentIndex(), 1);
        // Entries are numbered from 1 while indices count from 0: index 0 reads camera number 1.
        QCOMPARE(c->selector(1)->itemText(0), PanelStyle::message(Msg::CameraNo).arg(1));
        QVERIFY(!c->selector(2));
        QCOMPARE(gCamNO[0], 0);
        QCOMPARE(gCamNO[1], 1);
    }

    void swappedNumbersAreStoredThenThePowerQuestion()
    {
        const QString first = QString::fromLatin1(w->cammerWidget[0]->cameraIdentity);
        const QString second = QString::fromLatin1(w->cammerWidget[1]->cameraIdentity);
        QVERIFY(!first.isEmpty() && first != second);
        int handedOver = 0;
        // The step after saving is replaced by a counter, so it is counted instead of run and no
        // power question appears here.
        c->afterSave = [&] { ++handedOver; };
        c->selector(0)->setCurrentIndex(1);
        c->selector(1)->setCurrentIndex(0);
        QTest::mouseClick(c->confirmButton(), Qt::LeftButton);
        QVERIFY(!c->isVisible());
        QCOMPARE(serial(0), second);
        QCOMPARE(serial(1), first);
        // Slots 2 to 7 have no camera and must hold "0".
        for (int k = 2; k < 8; ++k)
            QCOMPARE(serial(k), QString("0"));
        const QStringList r = records();
        // Records name slots from 1: slot 0 is "SN 1".
        QVERIFY(r.contains("Save SN 1: " + second));
        QVERIFY(r.contains("Save SN 2: " + first));
        QCOMPARE(handedOver, 1);
    }

    // afterSave is left as init built it, so the save goes on to the power question. commands.log
    // is removed first so its absence afterwards shows that the host ran nothing on NO.
    void thenThePowerQuestionNoKeepsRunning()
    {
        QFile::remove("commands.log");
        c->selector(0)->setCurrentIndex(1);
        c->selector(1)->setCurrentIndex(0);
        QStringList shown;
        // Set up before the click, since the click does not return until the modal box is
        // answered.
        answerModals({false}, &shown);
        QTest::mouseClick(c->confirmButton(), Qt::LeftButton);
        QCOMPARE(shown, QStringList({PanelStyle::message(Msg::BeSureToTurnOffThePower)}));
        // The swap was stored before the question, so NO only stops what follows.
        QCOMPARE(serial(0), QString::fromLatin1(w->cammerWidget[1]->cameraIdentity));
        QVERIFY(!QFileInfo::exists("commands.log"));
        QVERIFY(!c->isVisible());
    }

    void numberChosenTwiceIsRefused()
    {
        const QByteArray before = snBytes();
        c->afterSave = [] { QFAIL("nothing may follow a refusal"); };
        // Both selectors now point at camera index 0, shown as number 1 in the refusal text.
        c->selector(1)->setCurrentIndex(0);
        QStringList shown;
        answerModals({true}, &shown);
        QTest::mouseClick(c->confirmButton(), Qt::LeftButton);
        QCOMPARE(shown.value(0), QString("1 repeating, please revise!"));
        // The dialog stays open for a correction.
        QVERIFY(c->isVisible());
        QCOMPARE(snBytes(), before);
    }

    void simulatedCamerasStoreNothing()
    {
        const QByteArray before = snBytes();
        // Simulated cameras stand in, so the swap is shown a note instead of being stored, and the
        // dialog returns to the system parameter screen.
        gisUseSimulateCamera = 1;
        c->afterSave = [] { QFAIL("nothing may follow a refusal"); };
        c->selector(0)->setCurrentIndex(1);
        c->selector(1)->setCurrentIndex(0);
        QStringList shown;
        answerModals({true}, &shown);
        QTest::mouseClick(c->confirmButton(), Qt::LeftButton);
        QCOMPARE(shown.value(0), SetupTexts::text(SetupTexts::SimulatedCamerasKept));
        QCOMPARE(snBytes(), before);
        QVERIFY(!c->isVisible());
        QVERIFY(w->wizardParaWidget->isVisible()); // the way back
    }
};

// Builds the application and runs the private slots in order, with init and cleanup around each
// test function.
QTEST_MAIN(TstChangeCamera)
#include "tst_changecamera.moc"
