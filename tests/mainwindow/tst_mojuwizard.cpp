// The main window's start-up: update script, databases, camera views and the
// simulated fallback, folders, layout and the first record.
#include "panelfixture.h"
#include "panelrecords.h"
#include "choosebox.h"
#include "warnbox.h"
#include "process.h"

#include <QtTest>

using namespace panel;

class TstMoJuWizard : public QObject, public WindowFixture {
    Q_OBJECT

    // Confirms every modal warning box as it shows; the last text in warned.
    QTimer* confirmWarnings(QString* warned)
    {
        auto* watch = new QTimer;
        connect(watch, &QTimer::timeout, [warned] {
            if (auto* box = dynamic_cast<WarnBox*>(QApplication::activeModalWidget())) {
                *warned = box->text();
                box->accept();
            }
        });
        watch->start(10);
        return watch;
    }

private slots:
    void initTestCase() { initProcess(); }
    void init() { openFolder(); }
    void cleanup() { stop(); }

    void cameraViews_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("failing"); // -1 none
        QTest::addColumn<int>("views");
        QTest::addColumn<int>("shown");   // showCamera
        QTest::newRow("one camera: shown alone") << 1 << -1 << 1 << 0;
        QTest::newRow("two cameras: tiled") << 2 << -1 << 2 << 2;
        QTest::newRow("nine listed: eight used") << 9 << -1 << 8 << 8;
        QTest::newRow("one fails between two") << 3 << 1 << 2 << 2;
    }
    // Views for the cameras that open, in list order without gaps; the
    // folders of every camera and all eight stages; the first record.
    void cameraViews()
    {
        QFETCH(int, listed);
        QFETCH(int, failing);
        QFETCH(int, views);
        QFETCH(int, shown);
        FakeCamera::install(listed);
        if (failing >= 0)
            FakeCamera::state(failing).opens = false;
        w = buildWindow();
        QCOMPARE(numCamera, views);
        QCOMPARE(w->showCamera, shown);
        QCOMPARE(gisUseSimulateCamera, 0);
        for (int i = 0; i < views; ++i) {
            QCOMPARE(w->cammerWidget[i]->cameraNo, i);
            QCOMPARE(w->cameraViews[i], static_cast<CammerWidgetBase*>(w->cammerWidget[i]));
        }
        if (failing >= 0)
            QCOMPARE(QByteArray(w->cammerWidget[1]->cameraIdentity), QByteArray("FAKE3"));
        for (int c = 1; c <= views; ++c) {
            for (int s = 1; s <= 8; ++s) {
                QVERIFY(QDir(QString("alarmimage/camera%1/detect%2/NG").arg(c).arg(s)).exists());
                QVERIFY(QDir(QString("alarmimage/camera%1/detect%2/OK").arg(c).arg(s)).exists());
                QVERIFY(QDir(QString("cammer%1%2").arg(c).arg(s)).exists());
                QVERIFY(QDir(QString("originalimage/cammer%1%2").arg(c).arg(s)).exists());
            }
        }
        QVERIFY(!QDir(QString("alarmimage/camera%1").arg(views + 1)).exists());
        QVERIFY(QDir("RECORD").exists());
        QVERIFY(QFile::exists("time.txt"));
        QCOMPARE(recordTexts().last(), QString("The system is ready, there is %1 cameras").arg(views));
        QCOMPARE(w->runState, RunState::Detecting);
        QCOMPARE(w->screenState, ScreenState::Live);
        QCOMPARE(w->stagePhase, 3);
        QCOMPARE(w->manualStage, gDNum);
        QVERIFY(gisRunWTD);
    }

    // No camera opens: the simulated cameras stand in, and the operator is
    // asked once, on a box of the full screen, whether to clear the serials.
    void simulatedFallback()
    {
        FakeCamera::install(0);
        QString asked;
        QSize boxSize;
        auto* watch = new QTimer;
        connect(watch, &QTimer::timeout, [&] {
            if (auto* box = dynamic_cast<ChooseBox*>(QApplication::activeModalWidget())) {
                asked = box->text();
                boxSize = box->size();
                box->reject();
            }
        });
        watch->start(10);
        w = buildWindow();
        delete watch;
        QCOMPARE(gisUseSimulateCamera, 1);
        QCOMPARE(numCamera, 2);
        QCOMPARE(asked, gaLanStr[134 * 4 + gLan]);
        QCOMPARE(boxSize, QSize(gShowW, gShowH));
        QCOMPARE(w->cammerWidget[0]->typeId, QString("simulateCamera_IID"));
        QCOMPARE(cameraList.size(), 2);
        cameraInterfaceMap.remove("simulateCamera_IID");
    }

    // Product detection off: the cycle expects the mould stage first.
    void firstStage()
    {
        folder->editParams([](WizardPara& p) { p.isProductDetect = 0; });
        FakeCamera::install(1);
        w = buildWindow();
        QCOMPARE(w->curStage, 1);
    }

    // A pending update script is run once and removed (off the panel the run
    // is only recorded: an update changes the host).
    void updateScript()
    {
        QFile script("update.sh");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho ran > update-marker.txt\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        FakeCamera::install(1);
        w = buildWindow();
        QVERIFY(!QFile::exists("update-marker.txt"));
        QVERIFY(!QFile::exists("update.sh"));
        QFile log(PanelProcess::commandLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()).count("./update.sh"), 1);
    }

    // A missing record database: the English warning, the empty template
    // copied in its place, a reboot asked for, and the start goes on.
    void missingRecordDatabase()
    {
        QVERIFY(QFile::remove("RECORD.db"));
        FakeCamera::install(1);
        QString warned;
        QTimer* watch = confirmWarnings(&warned);
        w = buildWindow();
        delete watch;
        QCOMPARE(warned, gaLanStr[135 * 4 + 1]); // in English before the settings are read
        QVERIFY(QFile::exists("RECORD.db"));
        QFile log(PanelProcess::commandLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains("reboot"));
        QVERIFY(recordTexts().contains("The system is ready, there is 1 cameras"));
    }

    // A parameter database that is missing and cannot be restored (no
    // factory copy): no restart and no empty file in its place; the panel
    // comes up with detection stopped and the clamp held, and its warning
    // box says what is wrong. The next start does the same, not a loop.
    void failedRepairStartsStopped()
    {
        QVERIFY(QFile::remove("PARAM.db"));
        QVERIFY(QFile::remove("paraGroup/default/PARAM.db"));
        FakeCamera::install(1);
        for (int start = 0; start < 2; ++start) {
            QString asked; // the warning before the repair is tried
            QTimer* watch = confirmWarnings(&asked);
            w = buildWindow();
            delete watch;
            QCOMPARE(asked, gaLanStr[160 * 4 + 1]);
            QVERIFY(!QFile::exists("PARAM.db"));
            QFile log(PanelProcess::commandLogPath());
            QVERIFY(!log.open(QIODevice::ReadOnly) || !QString::fromUtf8(log.readAll()).contains("reboot"));
            QCOMPARE(w->runState, RunState::Stopped);
            QCOMPARE(gpControlIO->IOState(1, ControlPort::kClampHold), 1);
            QVERIFY(gpWarnBox->isVisible());
            const QString text = gpWarnBox->text();
            QVERIFY2(text.startsWith(gaLanStr[160 * 4 + 1]), qPrintable(text));
            QVERIFY2(text.contains("\r\nPARAM.db is missing; its default copy is missing"), qPrintable(text));
            destroyWindow(w);
        }
    }
};

QTEST_MAIN(TstMoJuWizard)
#include "tst_mojuwizard.moc"
