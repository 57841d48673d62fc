/*
 * Unit checks for two plain records. CTask_FormData's getTaskPkgType picks a wire-form code from
 * which images, files and fields it holds. TcpTsk_Info is a QObject holding task timing stamps,
 * which are set through slots invoked by name, exported as a QVariantMap by getReportParam and
 * copied by value. The qam_debugreport counters and instance pointer are also checked to be
 * untouched. Each slot builds its own objects, so the slots do not depend on each other.
 * countersStartAtZero relies on nothing earlier in this process having changed those counters.
 */
#include "qamdebugreport.h"
#include "taskformdata.h"
#include "tcptskinfo.h"

#include <QJsonObject>
#include <QtTest>

// The message record decides its wire form from the parts it holds; the timing
// record is updated by name from the receiving side and copied between threads.
class TstTaskRecords : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        CTask_FormData r;
        // A fresh record means POST, no target, no id and session key -1. Its embedded timing
        // record has an unset creation stamp of -1, which is the unset value used for every stamp
        // below.
        QCOMPARE(r.method, QString("POST"));
        QVERIFY(r.url.isEmpty());
        QVERIFY(r.taskId.isEmpty());
        QCOMPARE(r.sessionKey, -1);
        QVERIFY(r.textMap.isEmpty() && r.fields.isEmpty() && r.images.isEmpty() && r.files.isEmpty());
        QCOMPARE(r.tskInfo._tsk_create_timing, qint64(-1));
    }

    // Each row lists which parts are present and the expected code. Images plus files give 0,
    // images alone give 2, and files alone give 3 whatever field is added. With neither, no field
    // or a JSON object field gives 1, while a text or number field gives 0.
    void packageType_data()
    {
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QVariant>("field");
        QTest::addColumn<int>("type");
        // An invalid QVariant means no field is added at all, which is not the same as adding a
        // field with an empty value.
        const QVariant none;
        const QVariant obj = QJsonObject{{"a", 1}};
        QTest::newRow("images and files") << true << true << none << 0;
        QTest::newRow("images only") << true << false << none << 2;
        QTest::newRow("images with a text field") << true << false << QVariant("text") << 2;
        QTest::newRow("files only") << false << true << none << 3;
        QTest::newRow("files with a json field") << false << true << obj << 3;
        QTest::newRow("empty") << false << false << none << 1;
        QTest::newRow("json object") << false << false << obj << 1;
        QTest::newRow("text") << false << false << QVariant("text") << 0;
        QTest::newRow("number") << false << false << QVariant(5) << 0;
    }
    void packageType()
    {
        QFETCH(bool, image);
        QFETCH(bool, file);
        QFETCH(QVariant, field);
        QFETCH(int, type);
        CTask_FormData r;
        // Only the presence of an entry counts: the image contents and the empty file bytes play
        // no part in the expected codes.
        if (image)
            r.images["K"] = cv::Mat(2, 4, CV_8UC3, cv::Scalar(1, 2, 3));
        if (file)
            r.files["/tmp/x"] = QByteArray();
        if (field.isValid())
            r.fields["body"] = field;
        QCOMPARE(r.getTaskPkgType(), type);
    }

    void firstFieldDecides()
    {
        // "first" is in key order: "a" comes before "body".
        CTask_FormData r;
        r.fields["body"] = QJsonObject{{"a", 1}};
        r.fields["a"] = QString("text");
        // If the JSON object under body were consulted, the result would be 1, as in the json
        // object row.
        QCOMPARE(r.getTaskPkgType(), 0);
    }

    void defaultInfoIsUnset()
    {
        TcpTsk_Info info;
        const QVariantMap m = info.getReportParam();
        // The eight keys are the six numeric stamps and counters listed below, plus url and uuid
        // as empty strings.
        QCOMPARE(m.size(), 8);
        for (const char* k : {"_tsk_create_timing", "_tsk_firstrecv_timing", "_tsk_finishrecv_timing",
                              "_tsk_finishact_timing", "_tsk_recv_times", "_tsk_recvpacklength"})
            QCOMPARE(m.value(k).toLongLong(), -1LL);
        QCOMPARE(m.value("_tsk_url").toString(), QString());
        QCOMPARE(m.value("_tsk_uuid").toString(), QString());
        // The stored types differ: the packet length is an int and the receive count is 64-bit.
        // Maps built by hand for comparison must use the same types.
        QCOMPARE(m.value("_tsk_recvpacklength").userType(), int(QMetaType::Int));
        QCOMPARE(m.value("_tsk_recv_times").userType(), int(QMetaType::LongLong));
    }

    void infoWithIdStampsCreation()
    {
        // Two clock reads bracket the constructor, so the creation stamp is checked against a
        // window rather than an exact time.
        const qint64 before = TcpTsk_Info::nowMs();
        TcpTsk_Info info("t1");
        QCOMPARE(info._tsk_uuid, QString("t1"));
        QVERIFY(info._tsk_create_timing >= before);
        QVERIFY(info._tsk_create_timing <= TcpTsk_Info::nowMs());
        // The id-taking constructor stamps only creation; the receive stamps stay unset.
        QCOMPARE(info._tsk_firstrecv_timing, qint64(-1));
    }

    void copyKeepsEveryValue()
    {
        TcpTsk_Info a("t2");
        a._tsk_url = "/u";
        a._tsk_create_timing = 12345;
        a._tsk_recv_times = 3;
        a._tsk_recvpacklength = 99;
        a._tsk_finishact_timing = 7;
        QObject parent;
        a.setParent(&parent);
        // The copy keeps every reported value but not the QObject parent.
        TcpTsk_Info b(a);
        QCOMPARE(b.getReportParam(), a.getReportParam());
        QVERIFY(b.parent() == nullptr);
        TcpTsk_Info c;
        // Assignment into an existing default record behaves like the copy constructor.
        c = a;
        QCOMPARE(c.getReportParam(), a.getReportParam());
        QCOMPARE(c._tsk_create_timing, qint64(12345));
        // parent is declared after a, so it is destroyed first. Detaching here keeps parent from
        // deleting a stack object that is destroyed again at scope end.
        a.setParent(nullptr);
    }

    // Only a plain int as the first list item is taken. An empty list, a string of digits, a
    // qint64 or an unsigned value all leave the length at -1.
    void recvPackLength_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<int>("expected");
        QTest::newRow("int") << QVariantList{5} << 5;
        QTest::newRow("empty") << QVariantList{} << -1;
        QTest::newRow("digits") << QVariantList{QString("5")} << -1;
        QTest::newRow("64-bit") << QVariantList{qint64(5)} << -1;
        QTest::newRow("unsigned") << QVariantList{5u} << -1;
    }
    void recvPackLength()
    {
        QFETCH(QVariantList, args);
        QFETCH(int, expected);
        TcpTsk_Info info("t");
        // DirectConnection runs the slot before invokeMethod returns, reached through the
        // meta-object the same way a receiving side reaches it.
        QVERIFY(QMetaObject::invokeMethod(&info, "tskup_chg_recvpacklength", Qt::DirectConnection,
                                          Q_ARG(QVariantList, args)));
        QCOMPARE(info._tsk_recvpacklength, expected);
    }

    void slotsByName()
    {
        TcpTsk_Info info("t");
        const qint64 before = TcpTsk_Info::nowMs();
        // The first-receive slot also starts the receive count, moving it from -1 to 1. Each
        // tskup_recv_times call then adds one, so two calls give 3.
        QVERIFY(QMetaObject::invokeMethod(&info, "tskup_firstrecv_timing", Qt::DirectConnection));
        QCOMPARE(info._tsk_recv_times, qint64(1));
        QVERIFY(info._tsk_firstrecv_timing >= before);
        QVERIFY(QMetaObject::invokeMethod(&info, "tskup_recv_times", Qt::DirectConnection));
        QVERIFY(QMetaObject::invokeMethod(&info, "tskup_recv_times", Qt::DirectConnection));
        QCOMPARE(info._tsk_recv_times, qint64(3));
        QVERIFY(QMetaObject::invokeMethod(&info, "tskup_finishrecv_timing", Qt::DirectConnection));
        QVERIFY(info._tsk_finishrecv_timing >= info._tsk_firstrecv_timing);
        QVERIFY(QMetaObject::invokeMethod(&info, "tskup_finishact_timing", Qt::DirectConnection));
        QVERIFY(info._tsk_finishact_timing >= info._tsk_finishrecv_timing);
        // invokeMethod returns false for a slot name the class does not have.
        QVERIFY(!QMetaObject::invokeMethod(&info, "tskup_nosuch", Qt::DirectConnection));
    }

    void countersStartAtZero()
    {
        // All three counters read zero and no instance exists before any reactor is made in this
        // process.
        QCOMPARE(qam_debugreport::remainCliReactor.loadRelaxed(), 0);
        QCOMPARE(qam_debugreport::remainSocket.loadRelaxed(), 0);
        QCOMPARE(qam_debugreport::remainSession.loadRelaxed(), 0);
        QVERIFY(qam_debugreport::_instance == nullptr);
    }
};

QTEST_GUILESS_MAIN(TstTaskRecords)
#include "tst_taskrecords.moc"
