#include "logcapture.h"
#include "smallcamera.h"
#include "tcpmanagerclient.h"
#include "tcpservreactor.h"

#include <QElapsedTimer>
#include <QtTest>

// The panel's client of the smart camera's request interface, against the
// fake camera on a loopback address of its own.
class TstSmartCamClient : public QObject {
    Q_OBJECT
    LogCapture log;

private slots:
    void init() { log.start(); }
    void cleanup() { log.stop(); }

    void parametersAndCommands()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.2"));
        QVERIFY(cam.start());
        TcpManager_Client c;
        QVERIFY(c.startReactor(QHostAddress("127.0.0.2"), TcpManager_Client::kControlPort));
        QJsonObject snapshot;
        QCOMPARE(c.act_getparams(snapshot), 0);
        QCOMPARE(snapshot, cam.parameters());
        QCOMPARE(snapshot.value("width").toObject().value("value").toInt(), 64);
        QVERIFY(c.isConnect());
        QMap<QString, QVariant> all;
        QCOMPARE(c.act_getparam("ignored", all), 0);
        QCOMPARE(all.keys(), cam.parameters().keys());

        const QMap<QString, QVariant> set = c.act_setparams({{"exposure", 20.5}});
        QCOMPARE(set, (QMap<QString, QVariant>{{"exposure", 0}}));
        QCOMPARE(cam.parameters().value("exposure").toObject().value("value").toDouble(), 20.5);
        QVERIFY(LogCapture::count("response:") == 1);
        QVERIFY(LogCapture::contains(QString(47, '-')));

        cam.setResultCode("play", 3);
        QCOMPARE(c.act_Command({{"play", 1}}), (QMap<QString, QVariant>{{"play", 3}}));
        QVERIFY(cam.playing());
        QVERIFY(LogCapture::count("act_Command success!") == 1);
        QCOMPARE(cam.bodies("/yurv2/camera/commands"), (QList<QJsonObject>{QJsonObject{{"play", 1}}}));
    }

    // A reply without "result": empty results, still success for the
    // snapshot, no "response:" line but the dashes.
    void replyWithoutResult()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.3"));
        QVERIFY(cam.start());
        cam.setBad(SmartCamSim::Bad::NoResult);
        TcpManager_Client c;
        QVERIFY(c.startReactor(QHostAddress("127.0.0.3"), TcpManager_Client::kControlPort));
        QJsonObject snapshot{{"old", 1}};
        QCOMPARE(c.act_getparams(snapshot), 0);
        QVERIFY(snapshot.isEmpty());
        QVERIFY(!c.isConnect());
        QVERIFY(c.act_setparams({{"exposure", 20}}).isEmpty());
        QVERIFY(LogCapture::count("response:") == 0);
        QVERIFY(LogCapture::contains(QString(47, '-')));
        QVERIFY(c.act_Command({{"play", 1}}).isEmpty());
    }

    // A camera that reads and never answers: each request fails after its
    // time-out and leaves the outputs alone.
    void silentCamera()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.4"));
        QVERIFY(cam.start());
        cam.setStalled(true);
        TcpManager_Client c;
        QVERIFY(c.startReactor(QHostAddress("127.0.0.4"), TcpManager_Client::kControlPort));
        QElapsedTimer t;
        t.start();
        QVERIFY(c.act_Command({{"play", 1}}).isEmpty());
        QVERIFY(t.elapsed() >= 900);
        QVERIFY(LogCapture::count("act_Command work error!") == 1);
        QJsonObject snapshot{{"old", 1}};
        QCOMPARE(c.act_getparams(snapshot), -12);
        QCOMPARE(snapshot, (QJsonObject{{"old", 1}}));
    }

    // Before a reactor exists nothing is sent and nothing counts as done.
    void noReactorIsAFailure()
    {
        TcpManager_Client c;
        QJsonObject snapshot{{"old", 1}};
        QCOMPARE(c.act_getparams(snapshot), -12);
        QCOMPARE(snapshot, (QJsonObject{{"old", 1}}));
        QMap<QString, QVariant> params{{"old", 1}};
        QCOMPARE(c.act_getparam("x", params), -12);
        QCOMPARE(params.size(), 1);
        QVERIFY(!c.isConnect());
        QVERIFY(c.act_setparams({{"gamma", 1}}).isEmpty());
        QVERIFY(c.act_Command({{"play", 1}}).isEmpty());
        cv::Mat image(2, 2, CV_8UC1);
        QJsonObject head;
        QCOMPARE(c.act_getPicture(image, head, 500), -12);
        CTask_FormData reply;
        QCOMPARE(c.act_getPicture_sync(reply, 500), -1);
        c.act_getPicture_async();
        QVERIFY(c.pendingPicTaskId.isEmpty());
    }

    void pictures_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::newRow("grey") << false;
        QTest::newRow("nv21") << true;
    }
    void pictures()
    {
        QFETCH(bool, colour);
        SmartCamSim::Options o = smallCameraAt("127.0.0.5");
        o.colour = colour;
        SmartCamSim cam(o);
        QVERIFY(cam.start());
        TcpManager_Client c;
        QVERIFY(c.startReactor(QHostAddress("127.0.0.5"), TcpManager_Client::kImagePort));
        cv::Mat image;
        QJsonObject head;
        QCOMPARE(c.act_getPicture(image, head, 500), 0);
        QCOMPARE(image.cols, 64);
        QCOMPARE(image.rows, colour ? 72 : 48);
        QCOMPARE(image.type(), CV_8UC1);
        QCOMPARE(cv::norm(image, cam.lastPicture(), cv::NORM_INF), 0.0);
        QCOMPARE(head.value("mediaType").toInt(), colour ? 1 : 0);
        CTask_FormData reply;
        QCOMPARE(c.act_getPicture_sync(reply, 500), 0);
        QCOMPARE(reply.images.size(), 1);
        QVERIFY(reply.tskInfo._tsk_finishact_timing >= reply.tskInfo._tsk_create_timing);
    }

    // A picture answer without a picture, or with a part whose description
    // does not match its bytes: never the earlier picture, and the damaged
    // part is dropped with a log line.
    void noOrDamagedPicture()
    {
        SmartCamSim cam(smallCameraAt("127.0.0.6"));
        QVERIFY(cam.start());
        TcpManager_Client c;
        QVERIFY(c.startReactor(QHostAddress("127.0.0.6"), TcpManager_Client::kImagePort));
        cv::Mat image;
        QJsonObject head;
        QCOMPARE(c.act_getPicture(image, head, 500), 0);
        QVERIFY(!image.empty());
        cam.setBad(SmartCamSim::Bad::NoImage);
        QCOMPARE(c.act_getPicture(image, head, 500), -12);
        QVERIFY(image.empty());
        QCOMPARE(head.value("result").toObject().value("width").toInt(), 64); // a JSON answer: the head is its result

        cam.setBad(SmartCamSim::Bad::Lying);
        QCOMPARE(c.act_getPicture(image, head, 500), 0);
        QCOMPARE(image.cols, 2); // only the honest 2x2 part came through
        QTRY_VERIFY(LogCapture::count("pic-matinfo dropped") > 0);
    }

    // Of two picture parts the one whose key sorts last is the picture.
    void twoPicturesTakeTheLast()
    {
        QAMC::TcpServReactor server;
        connect(&server, &QAMC::TcpReactor::sigRequest, &server,
                [&server](const CTask_FormData& req) {
                    CTask_FormData a;
                    a.taskId = req.taskId;
                    a.sessionKey = req.sessionKey;
                    a.images["b"] = cv::Mat(3, 3, CV_8UC1, cv::Scalar(2));
                    a.images["a"] = cv::Mat(3, 3, CV_8UC1, cv::Scalar(1));
                    server.post_async(a);
                },
                Qt::DirectConnection);
        QVERIFY(server.reAction(QHostAddress::LocalHost, 0));
        TcpManager_Client c;
        QVERIFY(c.startReactor(QHostAddress::LocalHost, server.port()));
        cv::Mat image;
        QJsonObject head{{"kept", 1}};
        QCOMPARE(c.act_getPicture(image, head, 1000), 0);
        QCOMPARE(int(image.at<uchar>(0, 0)), 2);
        QCOMPARE(head, (QJsonObject{{"kept", 1}})); // no JSON object in the reply
    }

    // The asynchronous request: an answer to another task leaves the pending
    // id; the matching answer clears it. Requests from the camera are ignored.
    void asynchronousPicture()
    {
        TcpManager_Client c;
        QSignalSpy pics(&c, &TcpManager_Client::sigRecvPic);
        c.pendingPicTaskId = "t1";
        CTask_FormData other;
        other.taskId = "t2";
        other.url = "/yurv2/camera/getpic";
        other.images["p"] = cv::Mat(2, 2, CV_8UC1);
        c.SlotRecvResponse_async(other);
        QCOMPARE(c.pendingPicTaskId, QString("t1"));
        CTask_FormData noUrl = other;
        noUrl.taskId = "t1";
        noUrl.url.clear();
        c.SlotRecvResponse_async(noUrl);
        QVERIFY(c.pendingPicTaskId.isEmpty());
        QCOMPARE(pics.count(), 0);
        c.pendingPicTaskId = "t3";
        other.taskId = "t3";
        other.images["q"] = cv::Mat();
        c.SlotRecvResponse_async(other);
        QCOMPARE(pics.count(), 1);
        // Nothing is pending: an answer without task id matches nothing.
        CTask_FormData none = other;
        none.taskId.clear();
        c.SlotRecvResponse_async(none);
        QCOMPARE(pics.count(), 1);
        CTask_FormData pushed;
        pushed.url = "/yurv2/camera/postpic";
        c.SlotRecvRequest(pushed);
    }
};

QTEST_MAIN(TstSmartCamClient)
#include "tst_smartcamclient.moc"
