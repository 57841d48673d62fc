/*
 * Runs two checks in a temporary working folder with the panel variable unset. The first checks
 * that region results queued through engineSinks come out, grouped per camera, as one detection
 * report on reportMade, and that the client's queue is then empty. The second checks that
 * InitStart only records its two killall commands in commands.log.
 */
#include "enginesinks.h"
#include "network.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The engine's region results reach the monitoring client's detection report,
// and start-up leaves no relay or video program of an earlier run behind.
class TstMonitoringQueue : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // Every relative path the client uses, commands.log among them, lands in the temporary
        // folder for the whole test case.
        QDir::setCurrent(dir.path());
        qunsetenv("MOULDPANEL_ON_PANEL");
    }

    void engineQueuesIntoTheReport()
    {
        QAM_NETMN client;
        // The sinks must report the same link state as the newly made client.
        QCOMPARE(engineSinks().linkState(), client.isAllowSnd());
        engineSinks().queueRegionResult(param_roi{1, 0, 3, 4, 361, 0, 300, 0});
        engineSinks().queueRegionResult(param_roi{0, 1, 0, 0, 12, 0, 100, 1});
        engineSinks().queueRegionResult(param_roi{1, 0, 5, 6, 80, 60, -1, 1});
        QCOMPARE(client.__DetectOnceQueue.size(), 3);

        QSignalSpy made(&client, &QAM_NETMN::reportMade);
        client.sndDetectOnceInfo(false);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0][0].toString(), QString("/inline/bymain/detectonceinfo"));
        const QJsonArray list = made[0][1].toJsonObject().value("detect_detail").toArray();
        QCOMPARE(list.size(), 2); // camera 0 stage 1, camera 1 stage 0
        const QJsonObject cam1 = list[1].toObject();
        QCOMPARE(cam1.value("camera").toInt(), 1);
        const QJsonArray rois = cam1.value("roi_detail").toArray();
        // Both camera 1 results share one entry in the order queued: the first has roi_id 3 and
        // result 361, and the third has a premax of -1.
        QCOMPARE(rois.size(), 2);
        QCOMPARE(rois[0].toObject().value("roi_id").toInt(), 3);
        QCOMPARE(rois[0].toObject().value("algorithm_result").toInt(), 361);
        QCOMPARE(rois[0].toObject().value("is_alarm").toInt(), 0);
        QCOMPARE(rois[1].toObject().value("algorithm_premax").toInt(), -1);
        QVERIFY(client.__DetectOnceQueue.isEmpty());
    }

    void initStartEndsOldProgramsOnlyOnPaper()
    {
        // Removed first so the comparison sees only this InitStart's commands.
        QFile::remove("commands.log");
        QAM_NETMN client;
        client.InitStart();
        // InitStart can return before its commands are written, so the log is read only after the
        // relay work has ended.
        QTRY_VERIFY(!client.relayWorkUnderWay());
        QFile log("commands.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()), QString("killall -9 pynet_monitor\nkillall -9 hls_avmn\n"));
    }
};

QTEST_GUILESS_MAIN(TstMonitoringQueue)
#include "tst_monitoringqueue.moc"
