/*
 * Drives a monitoring link client built by LinkFixture against a simulated relay and checks each
 * report body it posts: operation records, template-list syncs, per-cycle detection results, alarm
 * start and finish, and alarm pictures. Each test starts with a ready link and the client's own
 * heartbeat timer stopped, so the only heartbeats the relay sees are the ones the test itself
 * posts; counts of reports are taken against that. linkDown and linkUp change the relay's flags
 * and wait for an answered heartbeat, after which isAllowSnd reads -3 or 1. Reports made while the
 * link is down are dropped, except the alarm start and finish, which wait and go out in order once
 * the link is back.
 */
#include "enginesinks.h"
#include "linkfixture.h"
#include "privatenamespaces.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>

using namespace linkfixture;

// The reports as the relay receives them, body for body, and when they are
// made at all.
class TstMonitoringReports : public QObject {
    Q_OBJECT
    std::unique_ptr<LinkFixture> fx;
    // The client under test; it comes from fx->make and is cleared together with the fixture in
    // cleanup, so no test reaches an earlier test's client.
    QAM_NETMN* c = nullptr;

    // Body of the newest post the relay got on path, or an empty object when nothing was posted
    // there, so a missing report shows as a failed comparison instead of a read from an empty
    // list.
    QJsonObject lastBody(const QString& path)
    {
        const QList<RelaySim::Received> got = fx->relay.received(path);
        return got.isEmpty() ? QJsonObject() : got.last().body;
    }
    // Waits until everything queued so far has reached the relay: a heartbeat
    // posted last has arrived and been answered.
    bool flushed() { return fx->answeredHeartbeat(); }
    // The link goes down for reports (the server drops the connection to the
    // relay) and comes back.
    void linkDown()
    {
        fx->relay.setFlags(allFlags(false, false));
        // The client learns of the new flags only from the relay's answer to a heartbeat, so the
        // state check has to come after the answered heartbeat.
        QVERIFY(fx->answeredHeartbeat());
        QCOMPARE(c->isAllowSnd(), -3);
    }
    void linkUp()
    {
        fx->relay.setFlags(allFlags(true, true));
        QVERIFY(fx->answeredHeartbeat());
        QCOMPARE(c->isAllowSnd(), 1);
    }

private slots:
    void init()
    {
        // Cleared so the client runs off the panel whatever the environment holds.
        qunsetenv("MOULDPANEL_ON_PANEL");
        fx = std::make_unique<LinkFixture>();
        c = fx->make(R"({"device_worknetfunc": true})");
        QVERIFY(fx->ready());
        // Stopping the client's heartbeat timer keeps timed heartbeats out of the relay's log, and
        // clearing the relay drops the posts made while connecting, so each test sees only what it
        // causes.
        c->__TimersndHB->stop();
        fx->relay.clear();
    }
    void cleanup()
    {
        fx.reset();
        c = nullptr;
    }

    void recordAndTemplateList()
    {
        // The extra key is not one of recordtime, recordpassword and remarks, so it is left out of
        // the body.
        c->sndRecordOperate(QJsonObject{{"recordtime", "08.15.02"}, {"recordpassword", "Operator"}, {"remarks", "Start Detection"},
                                        {"extra", 1}});
        c->sndRecordOperate(QJsonObject{{"recordtime", "08.15.03"}});
        // The template-list request renames camera and detect to cameraId and detectId, passes
        // arrays through unchanged and adds pagenum 1 and pagesize 10.
        c->syncTempList(QJsonObject{{"camera", 1}, {"detect", 0}});
        c->syncTempList(QJsonObject{{"camera", QJsonArray{0, 1}}, {"detect", QJsonArray{2}}});
        QVERIFY(flushed());
        const auto records = fx->relay.received("/inline/bymain/recordoperate");
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].body, parse(R"({"recordtime":"08.15.02","recordpassword":"Operator","remarks":"Start Detection"})"));
        // A key the record lacks goes as null.
        QCOMPARE(records[1].body, parse(R"({"recordtime":"08.15.03","recordpassword":null,"remarks":null})"));
        const auto lists = fx->relay.received("/inline/bymain/synctemplist");
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[0].body, parse(R"({"cameraId":1,"detectId":0,"pagenum":1,"pagesize":10})"));
        QCOMPARE(lists[1].body, parse(R"({"cameraId":[0,1],"detectId":[2],"pagenum":1,"pagesize":10})"));
    }

    void detectionReportGroupsRegions()
    {
        // Queued as the engine does while the link is ready: camera 1 first.
        QCOMPARE(engineSinks().linkState(), 1);
        // As the expected bodies show, the param_roi fields are camera, detect, roi_id,
        // algorithm_type, algorithm_result, algorithm_premin, algorithm_premax and is_alarm, in
        // that order.
        engineSinks().queueRegionResult(param_roi{1, 0, 3, 4, 361, 0, 300, 0});
        engineSinks().queueRegionResult(param_roi{0, 1, 0, 0, 12, 0, 100, 1});
        engineSinks().queueRegionResult(param_roi{1, 0, 5, 6, 80, 60, -1, 1});
        engineSinks().queueRegionResult(param_roi{0, 0, 2, 1, 7, 1, 9, 1});
        // The report groups the queued regions by camera and detect in ascending order, (0,0),
        // (0,1), then (1,0) holding roi 3 and roi 5 in queue order, and sends the argument as
        // result.
        c->sndDetectOnceInfo(false);
        // The next cycle holds only its own regions; an empty one an empty list.
        engineSinks().queueRegionResult(param_roi{2, 3, 1, 1, 5, 0, 10, 1});
        c->sndDetectOnceInfo(true);
        // Each send drains the queue, so this call, with nothing queued, sends an empty
        // detect_detail list.
        c->sndDetectOnceInfo(true);
        QVERIFY(c->__DetectOnceQueue.isEmpty());
        QVERIFY(flushed());
        const auto reports = fx->relay.received("/inline/bymain/detectonceinfo");
        QCOMPARE(reports.size(), 3);
        QCOMPARE(reports[0].body, parse(R"({"result":false,"detect_detail":[
            {"camera":0,"detect":0,"roi_detail":[{"roi_id":2,"algorithm_type":1,"algorithm_result":7,"algorithm_premin":1,"algorithm_premax":9,"is_alarm":1}]},
            {"camera":0,"detect":1,"roi_detail":[{"roi_id":0,"algorithm_type":0,"algorithm_result":12,"algorithm_premin":0,"algorithm_premax":100,"is_alarm":1}]},
            {"camera":1,"detect":0,"roi_detail":[
                {"roi_id":3,"algorithm_type":4,"algorithm_result":361,"algorithm_premin":0,"algorithm_premax":300,"is_alarm":0},
                {"roi_id":5,"algorithm_type":6,"algorithm_result":80,"algorithm_premin":60,"algorithm_premax":-1,"is_alarm":1}]}]})"));
        QCOMPARE(reports[1].body, parse(R"({"result":true,"detect_detail":[
            {"camera":2,"detect":3,"roi_detail":[{"roi_id":1,"algorithm_type":1,"algorithm_result":5,"algorithm_premin":0,"algorithm_premax":10,"is_alarm":1}]}]})"));
        QCOMPARE(reports[2].body, parse(R"({"result":true,"detect_detail":[]})"));
    }

    void linkDownDropsReportsAndQueue()
    {
        linkDown();
        QCOMPARE(engineSinks().linkState(), -3);
        // A region queued while the link is down is thrown away by the send call instead of being
        // kept for the next cycle.
        c->__DetectOnceQueue.append(param_roi{0, 0, 1, 1, 1, 1, 1, 1});
        c->sndDetectOnceInfo(true);
        QVERIFY(c->__DetectOnceQueue.isEmpty());
        c->sndRecordOperate(QJsonObject{{"recordtime", "x"}});
        c->syncTempList(QJsonObject{{"camera", 0}, {"detect", 0}});
        c->sndAlarmPicture(QJsonObject{{"camera", 0}, {"detect", 0}, {"result", 0}}, "/p.jpg");
        linkUp();
        // Only heartbeats reached the relay, even after the link came back: none of the four
        // reports was held and sent late.
        QCOMPARE(fx->relay.count(), fx->relay.count(kHeartbeat));
    }

    void alarmFlow()
    {
        // Starting an alarm sets state 1 and makes a new lowercase hex identifier in 8-4-4-4-12
        // form that the later alarm posts carry.
        c->sndAlarmStartTiming(3);
        QCOMPARE(c->__AlarmState, 1);
        const QString uuid = c->alarmUuid();
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(uuid).hasMatch());
        // Each clear method appends a space and a text whose camera number is the index plus one,
        // so cameras 0 and 2 appear as 1 and 3 in the finish body.
        c->addClearMethod(0, 5);
        c->addClearMethod(2, 4);
        // Nothing is posted for a clear method: it waits for the finish.
        c->sndAlarmFinishTiming(); // state 1: nothing
        // The finish is posted only in state 2, which the test sets by hand; posting resets the
        // state to 0.
        c->__AlarmState = 2;
        c->sndAlarmFinishTiming();
        QCOMPARE(c->__AlarmState, 0);
        c->sndAlarmFinishTiming(); // state 0: nothing
        QVERIFY(flushed());
        // Two posts besides heartbeats, the start and one finish; the calls in states 1 and 0 sent
        // nothing.
        QCOMPARE(fx->relay.count() - fx->relay.count(kHeartbeat), 2);
        QCOMPARE(lastBody("/inline/bymain/alarm_starttiming"), (QJsonObject{{"alarm_detect", 3}, {"uuid", uuid}}));
        QCOMPARE(lastBody("/inline/bymain/alarm_finishtiming"),
                 (QJsonObject{{"clear_method", QString::fromUtf8(" 相机1:添加为模板解除 相机3:不检测此模解除")}, {"uuid", uuid}}));
    }

    void clearMethodTexts_data()
    {
        QTest::addColumn<int>("camera");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        // Types 4 to 8 each have their own text and any other type, as 9, gives unknow; the camera
        // number is the index plus one, so camera 7 reads as 8.
        QTest::newRow("4") << 0 << 4 << QString::fromUtf8(" 相机1:不检测此模解除");
        QTest::newRow("5") << 1 << 5 << QString::fromUtf8(" 相机2:添加为模板解除");
        QTest::newRow("6") << 7 << 6 << QString::fromUtf8(" 相机8:重新检测切换到模腔检测");
        QTest::newRow("7") << 0 << 7 << QString::fromUtf8(" 相机1:进行重检检测");
        QTest::newRow("8") << 0 << 8 << QString::fromUtf8(" 相机1:重检检测OK");
        QTest::newRow("9") << 0 << 9 << QString::fromUtf8(" 相机1:unknow");
    }
    void clearMethodTexts()
    {
        QFETCH(int, camera);
        QFETCH(int, type);
        QFETCH(QString, text);
        // Starting an alarm first means the text begins empty and holds only this row's clear
        // method.
        c->sndAlarmStartTiming(0);
        c->addClearMethod(camera, type);
        QCOMPARE(c->__ClearMethod, text);
        // A new alarm starts with an empty text and a new identifier.
        const QString first = c->alarmUuid();
        c->sndAlarmStartTiming(1);
        QVERIFY(c->__ClearMethod.isEmpty());
        QVERIFY(c->alarmUuid() != first);
    }

    void linkBlipKeepsTheClearMethod()
    {
        c->sndAlarmStartTiming(0);
        const QString uuid = c->alarmUuid();
        linkDown();
        c->addClearMethod(0, 5);
        c->__AlarmState = 2;
        c->sndAlarmFinishTiming(); // link not ready: the finish waits
        // The refused finish leaves state 2 and the gathered text in place, so calling it again
        // after the link returns sends the same clear method under the alarm's first identifier.
        QCOMPARE(c->__AlarmState, 2);
        linkUp();
        c->sndAlarmFinishTiming();
        QVERIFY(flushed());
        QCOMPARE(lastBody("/inline/bymain/alarm_finishtiming"),
                 (QJsonObject{{"clear_method", QString::fromUtf8(" 相机1:添加为模板解除")}, {"uuid", uuid}}));
    }

    void alarmStartedWhileDownIsReportedBeforeItsFinish()
    {
        // An earlier alarm, reported and finished.
        c->sndAlarmStartTiming(0);
        const QString old = c->alarmUuid();
        c->__AlarmState = 2;
        c->sndAlarmFinishTiming();
        linkDown();
        // A new alarm while the link is down gets its own identifier.
        c->sndAlarmStartTiming(4);
        const QString fresh = c->alarmUuid();
        QVERIFY(fresh != old);
        c->addClearMethod(1, 4);
        c->__AlarmState = 2;
        linkUp();
        // Clearing after linkUp removes its heartbeat, so the three posts counted below are the
        // delayed start, the finish and the heartbeat posted by flushed().
        fx->relay.clear();
        // This one call sends the start held back while the link was down first, then the finish,
        // both with the new identifier.
        c->sndAlarmFinishTiming();
        QVERIFY(flushed());
        const auto all = fx->relay.received();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].url, QString("/inline/bymain/alarm_starttiming"));
        QCOMPARE(all[0].body, (QJsonObject{{"alarm_detect", 4}, {"uuid", fresh}}));
        QCOMPARE(all[1].url, QString("/inline/bymain/alarm_finishtiming"));
        QCOMPARE(all[1].body, (QJsonObject{{"clear_method", QString::fromUtf8(" 相机2:不检测此模解除")}, {"uuid", fresh}}));
    }

    void pictures_data()
    {
        QTest::addColumn<bool>("needOk");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("sent");
        // An NG result (0) is always sent; an OK result (1) only when the relay's third flag asks
        // for OK pictures.
        QTest::newRow("NG, OK pictures not wanted") << false << 0 << true;
        QTest::newRow("OK, not wanted") << false << 1 << false;
        QTest::newRow("NG, OK pictures wanted") << true << 0 << true;
        QTest::newRow("OK, wanted") << true << 1 << true;
    }
    void pictures()
    {
        QFETCH(bool, needOk);
        QFETCH(int, result);
        QFETCH(bool, sent);
        // The client takes the new flags from the heartbeat answer, which is why it is awaited
        // before sending.
        fx->relay.setFlags(allFlags(true, true, needOk));
        QVERIFY(fx->answeredHeartbeat());
        c->sndAlarmStartTiming(2);
        const QString uuid = c->alarmUuid();
        fx->relay.clear();
        // From the result-image thread, as the panel does.
        QThread* t = QThread::create([&] {
            c->sndAlarmPicture(QJsonObject{{"camera", 1}, {"detect", 2}, {"result", result}}, "/mnt/NG/cam1/a.jpg");
        });
        t->start();
        // Fails the test if the thread has not finished within 5000 ms, instead of hanging.
        QVERIFY(t->wait(5000));
        delete t;
        QVERIFY(flushed());
        const auto got = fx->relay.received("/inline/bymain/alarmpicture");
        QCOMPARE(got.size(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(got[0].body, (QJsonObject{{"camera", 1}, {"detect", 2}, {"result", result},
                                               {"alarmpic_path", "/mnt/NG/cam1/a.jpg"}, {"uuid", uuid}}));
    }
};

PRIVATE_NS_TEST_MAIN(TstMonitoringReports, QCoreApplication)
#include "tst_monitoringreports.moc"
