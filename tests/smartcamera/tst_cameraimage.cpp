// The media type read from a picture's head: whatever number a camera puts
// there, the result is a defined int.
#include "cameraimage.h"

#include <QJsonObject>
#include <QtTest>

// The data rows feed a head object into setMediaType on an image whose mediaType is preset to 5,
// and compare the stored int with the expected one.
class TstCameraImage : public QObject {
    Q_OBJECT
private slots:
    void mediaTypeFromHead_data()
    {
        QTest::addColumn<QJsonObject>("head");
        QTest::addColumn<int>("expected"); // from a mediaType of 5 before
        QTest::newRow("NV21") << QJsonObject{{"mediaType", 1}} << 1;
        QTest::newRow("fraction dropped") << QJsonObject{{"mediaType", 2.75}} << 2;
        QTest::newRow("largest int") << QJsonObject{{"mediaType", 2147483647.0}} << 2147483647;
        QTest::newRow("smallest int") << QJsonObject{{"mediaType", -2147483648.0}} << int(-2147483647 - 1);
        // 2147483648.0 is one past the largest int, so it yields 0 rather than a wrapped or
        // clamped number; 1.78e11 and -1e300 go the same way.
        QTest::newRow("just past an int") << QJsonObject{{"mediaType", 2147483648.0}} << 0;
        QTest::newRow("huge") << QJsonObject{{"mediaType", 1.78e11}} << 0;
        QTest::newRow("huge negative") << QJsonObject{{"mediaType", -1e300}} << 0;
        // A number held as text is not parsed: "1" gives 0, as does a null.
        QTest::newRow("text") << QJsonObject{{"mediaType", "1"}} << 0;
        QTest::newRow("null") << QJsonObject{{"mediaType", QJsonValue()}} << 0;
        QTest::newRow("absent: kept") << QJsonObject{{"width", 640}} << 5;
    }
    void mediaTypeFromHead()
    {
        QFETCH(QJsonObject, head);
        QFETCH(int, expected);
        CameraImage image;
        // The preset 5 lets the "absent" row tell a kept value apart from the 0 that bad values
        // give.
        image.mediaType = 5;
        image.setMediaType(head);
        QCOMPARE(image.mediaType, expected);
    }
};

QTEST_GUILESS_MAIN(TstCameraImage)
#include "tst_cameraimage.moc"
