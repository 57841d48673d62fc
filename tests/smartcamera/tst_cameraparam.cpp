/*
 * Checks CameraParam, which keeps a camera's parameters in a JSON snapshot of entries holding
 * value, max and min, and checks CameraImage's media type and grey conversion. Tests seed the
 * snapshot through exposureOnly or genDefaultConfig, read it back through checkParams, getParam
 * and getParams, write it through setParams and initParams, and check which variant types
 * checkParamsType accepts. Each test builds its own objects, so nothing carries over between them.
 */
#include "cameraimage.h"
#include "cameraparam.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

// The parameter snapshot of a smart camera and the picture type helper.
class TstCameraParam : public QObject {
    Q_OBJECT
private:
    static CameraParam exposureOnly()
    {
        CameraParam p;
        // Numbers stored in JSON come back as doubles, so every expected value below is written as
        // 20.0, 1.0 and so on.
        p.snapshot["exposure"] = QJsonObject{{"value", 20}, {"max", 100000}, {"min", 1}};
        return p;
    }

private slots:
    void checkParams_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("value") << false << QVariant(20.0);
        QTest::newRow("full") << true
                              << QVariant(QVariantMap{{"max", 100000.0}, {"min", 1.0}, {"value", 20.0}});
    }
    void checkParams()
    {
        QFETCH(bool, full);
        QFETCH(QVariant, expected);
        const CameraParam p = exposureOnly();
        // The preset "kept" key shows that checkParams adds to the map without clearing it, and
        // "missing" shows that an unknown name adds no key.
        QMap<QString, QVariant> out{{"kept", 1}};
        p.checkParams({"exposure", "missing"}, out, full);
        QCOMPARE(out.keys(), (QStringList{"exposure", "kept"}));
        QCOMPARE(out.value("exposure"), expected);
        // Comparing the type as well catches an int 20 where a double 20.0 is expected, which a
        // comparison of QVariant values alone may let through.
        QCOMPARE(out.value("exposure").userType(), expected.userType());
    }

    // Setting a value keeps the entry an object with its bounds: a later
    // read still finds the value.
    void setParamsKeepsTheEntry()
    {
        CameraParam p = exposureOnly();
        // An unknown name does not make setParams fail, and it is not added to the snapshot.
        QVERIFY(p.setParams({{"exposure", 30}, {"unknown", 5}}));
        QVERIFY(!p.snapshot.contains("unknown"));
        QMap<QString, QVariant> out;
        p.checkParams({"exposure"}, out, false);
        QCOMPARE(out.value("exposure"), QVariant(30.0));
        out.clear();
        p.checkParams({"exposure"}, out, true);
        QCOMPARE(out.value("exposure"), QVariant(QVariantMap{{"max", 100000.0}, {"min", 1.0}, {"value", 30.0}}));
    }

    void checkParamsType_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << QVariantMap() << true;
        QTest::newRow("int string double") << QVariantMap{{"a", 1}, {"b", QString("x")}, {"c", 2.5}} << true;
        // Per these rows only int, string and double values pass; bool, unsigned, 64-bit and null
        // values make the whole map fail.
        QTest::newRow("bool") << QVariantMap{{"a", 1}, {"b", true}} << false;
        QTest::newRow("unsigned") << QVariantMap{{"a", 1u}} << false;
        QTest::newRow("64-bit") << QVariantMap{{"a", qlonglong(1)}} << false;
        QTest::newRow("null") << QVariantMap{{"a", QVariant()}} << false;
    }
    void checkParamsType()
    {
        QFETCH(QVariantMap, params);
        QFETCH(bool, ok);
        QCOMPARE(CameraParam::checkParamsType(params), ok);
    }

    void defaultConfigAndLookups()
    {
        CameraParam p;
        p.genDefaultConfig();
        QCOMPARE(p.snapshot, (QJsonObject{{"expose", QJsonObject{{"value", 100}, {"max", 200}, {"min", 50}}}}));
        QVariant out(7);
        QVERIFY(!p.getParam("missing", out));
        // A failed lookup returns false and leaves the output untouched at 7.
        QCOMPARE(out, QVariant(7));
        QVERIFY(p.getParam("expose", out));
        QCOMPARE(out.toMap().value("max"), QVariant(200.0));
        QMap<QString, QVariant> all;
        QVERIFY(p.getParams({"expose", "missing"}, all));
        QCOMPARE(all.keys(), QStringList{"expose"});
        // A size of 1 afterwards shows that initParams replaces the default snapshot rather than
        // merging into it.
        QVERIFY(p.initParams(QJsonObject{{"x", 1}}));
        QCOMPARE(p.snapshot.size(), 1);
        tZorCameraCapbility cap;
        QVERIFY(p.getCapability(&cap));
    }

    void mediaTypeAndGrey()
    {
        CameraImage img;
        QCOMPARE(img.mediaType, 0);
        img.setMediaType(QJsonObject{{"mediaType", 3}});
        QCOMPARE(img.mediaType, 3);
        img.setMediaType(QJsonObject{{"other", 4}});
        QCOMPARE(img.mediaType, 3);
        // A value that is not a number resets mediaType to 0, while an absent key, as in the step
        // before, keeps 3.
        img.setMediaType(QJsonObject{{"mediaType", "x"}});
        QCOMPARE(img.mediaType, 0);
        // A 12-row buffer holds an 8-row picture plus half as many rows again, as in a 4:2:0
        // layout; the grey result must equal its first 8 rows exactly.
        cv::Mat yuv(12, 8, CV_8UC1);
        cv::randu(yuv, 0, 255);
        cv::Mat grey;
        img.tranImageType(yuv, grey);
        QCOMPARE(grey.rows, 8);
        QCOMPARE(grey.type(), CV_8UC1);
        QCOMPARE(cv::norm(grey, yuv.rowRange(0, 8), cv::NORM_INF), 0.0);
    }
};

QTEST_MAIN(TstCameraParam)
#include "tst_cameraparam.moc"
