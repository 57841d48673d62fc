/*
 * Tests the thermal camera driver against the network SDK simulator, which is set up entirely
 * through environment variables. configure publishes the local addresses and simulated cameras,
 * rebuilds the simulator, then makes a fresh prototype and lists what it finds; create and
 * createHot only look in that list, so configure must come first in each test. Tests drive the
 * camera through open, start, frames and settings, then check what the simulator stored or logged.
 * cleanup drops the prototype and list after every test and requires the SDK reference count to be
 * back at zero, so every camera a test makes must be destroyed by the end of that test.
 */
#include "cameratest.h"
#include "cammersingleton.h"
#include "conversions.h"
#include "hcnetsdksim.h"
#include "hkhotcamera.h"
#include "hkrecord.h"
#include "logcapture.h"
#include "hksdk.h"
#include "simthermal.h"
#include "wizardpara.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>
#include <memory>
#include <vector>

using CameraTest::nextFrame;

// The thermal camera driver on the network SDK and playback stand-ins:
// enumeration, opening, frames, thermometry rules and temperatures, and a
// camera that drops out and comes back.
class TstHkHotCamera : public QObject {
    Q_OBJECT

    std::unique_ptr<HKHotCamera> prototype;
    // Cameras listed by the last configure; create searches only these, and cleanup empties the
    // list.
    QList<cameraInfo> found;

    // The variables must be set before HkSim_Configure reads them, and the prototype is built
    // afterwards so that FindCameras probes the new simulated network.
    void configure(const QByteArray& local, const QByteArray& cameras)
    {
        qputenv("MOULDPANEL_HKSIM_LOCALIP", local);
        qputenv("MOULDPANEL_HKSIM_CAMERAS", cameras);
        HkSim_Configure();
        prototype = std::make_unique<HKHotCamera>();
        found = prototype->FindCameras();
    }
    // Returns nullptr when the address was not listed; the tests dereference the result directly,
    // so they rely on configure having found that address.
    std::unique_ptr<CameraInterface> create(const char* ip)
    {
        for (const cameraInfo& info : qAsConst(found))
            if (qstrcmp(info.ip, ip) == 0)
                return std::unique_ptr<CameraInterface>(prototype->CreateNewCamera(info));
        return nullptr;
    }
    // The cast relies on an HKHotCamera prototype creating HKHotCamera objects; release passes
    // ownership on without deleting the object.
    std::unique_ptr<HKHotCamera> createHot(const char* ip)
    {
        return std::unique_ptr<HKHotCamera>(static_cast<HKHotCamera*>(create(ip).release()));
    }
    static QByteArray log() { return CameraTest::callLog(HkSim_CallLog); }
    // A store whose listed regions are temperature rectangles.
    static std::unique_ptr<CammerSingleton> store(const QList<QPair<int, int>>& regions, QRect rect)
    {
        auto s = std::make_unique<CammerSingleton>(0);
        for (const auto& r : regions) {
            const int g = r.first, j = r.second;
            // The region count grows to one past the highest listed index: regions 3 and 12 of
            // stage 0 leave roiNum[0] at 13.
            s->roiNum[g] = qMax(s->roiNum[g], j + 1);
            s->roiFunc[g][j] = 9;
            s->roiShape[g][j] = kShapeRect;
            s->roiPara3[g][j] = 95;        // emissivity 0.95
            // 23 << 8 is 5888; rulesFromRegions expects 23.0 back, so the degrees sit above the
            // low eight bits.
            s->roiPara2[g][j] = 23 << 8;   // reflected 23 degrees
            s->roiRect[g][j].imageRect = rect;
        }
        return s;
    }
    static const unsigned char* rule(const std::vector<unsigned char>& block, int position)
    {
        // Position p holds the rule numbered p + 1; for example, rule 4 is at position 3.
        return block.data() + HK_PRESET_RULES + position * HK_RULE_SIZE;
    }

private slots:
    // Both variables are set once before any test. The short reconnect interval lets the
    // lost-camera tests recover within their timeouts. The global WizardPara supplies the distance
    // that rulesFromRegions expects in each rule.
    void initTestCase()
    {
        qputenv("MOULDPANEL_HK_PASSWORD", "s3cret");
        qputenv("MOULDPANEL_HKSIM_RECONNECT_MS", "100");
        gpWPara = new WizardPara;
    }
    // Runs after each test function, by which point its local cameras are gone; a nonzero count
    // means some camera or prototype still holds the SDK.
    void cleanup()
    {
        prototype.reset();
        found.clear();
        QCOMPARE(HkSdkReferences(), 0); // every camera let the SDK go
    }

    void probesOneAddressPerSubnet()
    {
        configure("10.20.1.7,172.16.5.3,bad", "192.168.5.64,serial=TC5;192.168.1.64,serial=TC1,password=s3cret");
        QCOMPARE(found.size(), 2);
        QCOMPARE(QByteArray(found[0].ip), QByteArray("192.168.1.64"));
        QCOMPARE(QByteArray(found[0].serialNB), QByteArray("TC1"));
        QCOMPARE(found[0].index, 0);
        QCOMPARE(found[1].index, 1);
        QCOMPARE(found[1].iid, QString("HKHotCamera_IID"));
        const QByteArray calls = log();
        const int first = calls.indexOf("NET_DVR_Login_V40 192.168.1.64:8000 admin");
        const int second = calls.indexOf("NET_DVR_Login_V40 192.168.5.64:8000 admin");
        QVERIFY(first >= 0 && second > first);
        QVERIFY(calls.contains("NET_DVR_Login_V40 192.168.0.64:8000 admin")); // "bad" has no third number
        QVERIFY(calls.contains("NET_DVR_SetLogToFile 3 ./sdkLog1 0"));
        QVERIFY(!calls.contains("s3cret")); // the password is never written down
    }

    void nothingFoundLetsTheSdkGo()
    {
        configure("10.0.7.1", "192.168.1.64");
        QVERIFY(found.isEmpty());
        QCOMPARE(HkSim_Initialised(), 0);
        QCOMPARE(HkSdkReferences(), 0);
    }

    // The camera takes a different password than the configured one, so login fails and the camera
    // is not listed.
    void wrongPasswordFailsLogin()
    {
        configure("10.0.1.1", "192.168.1.64,password=other");
        QVERIFY(found.isEmpty());
    }

    // The login password: the environment, else the operator's file, else the
    // cameras' factory password; whichever is used is never written down.
    void passwordSource_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QByteArray>("file");       // "hkpassword.txt"; "-": none
        QTest::addColumn<QByteArray>("camera");     // the password the camera takes
        QTest::addColumn<int>("expected");
        // Expected is 1 only when the chosen source matches the camera's password, because there
        // is no fallback to a second source. In "environment over factory", the environment value
        // is used, login fails, and nothing is found.
        QTest::newRow("factory") << QByteArray() << QByteArray("-") << QByteArray("qrst7395") << 1;
        QTest::newRow("factory, camera changed") << QByteArray() << QByteArray("-") << QByteArray("opal44") << 0;
        // Only the first line of the file is taken as the password.
        QTest::newRow("operator file") << QByteArray() << QByteArray("opal44\nsecond line\n") << QByteArray("opal44") << 1;
        QTest::newRow("operator file over factory") << QByteArray() << QByteArray("opal44\n") << QByteArray("qrst7395") << 0;
        // A file holding just a newline counts as no password, so the factory one is used.
        QTest::newRow("empty file, factory") << QByteArray() << QByteArray("\n") << QByteArray("qrst7395") << 1;
        QTest::newRow("environment over file") << QByteArray("jade91") << QByteArray("opal44\n") << QByteArray("jade91") << 1;
        QTest::newRow("environment over factory") << QByteArray("jade91") << QByteArray("-") << QByteArray("qrst7395") << 0;
    }
    void passwordSource()
    {
        QFETCH(QByteArray, env);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, camera);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        LogCapture capture;
        capture.start();
        // Puts the folder and the environment back whichever way the test
        // leaves (the capture stops with its scope).
        struct Restore {
            // Both members capture their values at construction, before the test changes the
            // folder or the variable.
            QString home = QDir::currentPath();
            QByteArray env = qgetenv("MOULDPANEL_HK_PASSWORD");
            ~Restore()
            {
                QDir::setCurrent(home);
                qputenv("MOULDPANEL_HK_PASSWORD", env);
            }
        } restore;
        // The password file is looked up in the current folder, so switching to the temporary
        // folder keeps the test's file apart from any real one.
        QVERIFY(QDir::setCurrent(dir.path()));
        // An empty column means the variable is removed entirely, not set to an empty value.
        if (env.isEmpty())
            qunsetenv("MOULDPANEL_HK_PASSWORD");
        else
            qputenv("MOULDPANEL_HK_PASSWORD", env);
        if (file != "-") {
            QFile f("hkpassword.txt");
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The QFile closes at the end of this block, so the file is complete on disk before
            // configure logs in.
            f.write(file);
        }
        configure("10.0.1.1", "192.168.1.64,serial=TC1,password=" + camera);
        // Opening logs in a second time, so the no-leak checks below cover that path as well as
        // enumeration.
        if (!found.isEmpty()) {
            auto cam = create("192.168.1.64");
            QVERIFY(cam->CameraOpen()); // the opening logs in the same way
            cam->CameraClose();
        }
        QCOMPARE(found.size(), expected);
        const QByteArray calls = log();
        QVERIFY(calls.contains("NET_DVR_Login_V40 192.168.1.64:8000 admin"));
        // Neither the simulator's call log nor any captured Qt message may contain any of the
        // three passwords, whichever one was used.
        for (const QByteArray& secret : {QByteArray("qrst7395"), QByteArray("opal44"), QByteArray("jade91")}) {
            QVERIFY2(!calls.contains(secret), secret.constData());
            QVERIFY2(!LogCapture::texts(QString()).join('\n').contains(QString::fromLatin1(secret)), secret.constData());
        }
    }

    void resolutionFromCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Code 76 maps to 640x512 and code 1 to 352x288; the unrecognised codes 2 and 300 fall
        // back to 384x288 with a warning that names the code.
        QTest::newRow("76") << 76 << 640 << 512;
        QTest::newRow("1") << 1 << 352 << 288;
        QTest::newRow("unknown 2") << 2 << 384 << 288;
        QTest::newRow("wide int 300") << 300 << 384 << 288;
    }
    void resolutionFromCode()
    {
        QFETCH(int, code);
        QFETCH(int, width);
        QFETCH(int, height);
        configure("10.0.1.1", "192.168.1.64,code=" + QByteArray::number(code));
        auto cam = create("192.168.1.64");
        // The expected message must be registered before CameraOpen emits it, or the test fails on
        // an unexpected warning.
        if (code == 2 || code == 300)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("resolution code %1 ").arg(code)));
        QVERIFY(cam->CameraOpen());
        int w = 0, h = 0;
        cam->getImageResolution(w, h);
        QCOMPARE(w, width);
        QCOMPARE(h, height);
        QVERIFY(cam->isHotCamera());
        // Thermometry set up at opening.
        unsigned char mode[HK_MODE_SIZE];
        // The return value is the number of bytes the simulator stored, so matching the size shows
        // that opening wrote the whole block.
        QCOMPARE(HkSim_StoredConfig("192.168.1.64", HK_CMD_SET_THERMOMETRY_MODE, mode, sizeof mode), HK_MODE_SIZE);
        QCOMPARE(int(mode[HK_MODE_MODE]), 1);
        unsigned char basic[HK_BASIC_SIZE];
        QCOMPARE(HkSim_StoredConfig("192.168.1.64", HK_CMD_SET_THERMOMETRY_BASIC, basic, sizeof basic), HK_BASIC_SIZE);
        QCOMPARE(hkGet<float>(basic, 12), 0.2f);
        QCOMPARE(hkGet<qint32>(basic, 40), 28);
        QCOMPARE(int(basic[84]), 255);
        unsigned char focus[HK_FOCUS_SIZE];
        QCOMPARE(HkSim_StoredConfig("192.168.1.64", HK_CMD_SET_FOCUS_MODE, focus, sizeof focus), HK_FOCUS_SIZE);
        QCOMPARE(hkGet<quint16>(focus, HK_FOCUS_MODE), quint16(2));
        cam->CameraClose();
    }

    // The field's temperature shows white-hot; colour frames carry it as
    // (B, G, R, 0) of the YV12 conversion.
    void framesShowTheField_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::newRow("grey") << false;
        QTest::newRow("colour") << true;
    }
    void framesShowTheField()
    {
        QFETCH(bool, colour);
        // With a 384-pixel-wide frame, pixel (10, 10) falls inside the hot area of this setup and
        // (370, 10) outside it, at the field temperature.
        configure("10.0.1.1", "192.168.1.64,field=30,hot=0:0:0.5:1:150,fps=30");
        auto cam = create("192.168.1.64");
        cam->setColor(colour);
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        const int bpp = colour ? 3 : 1;
        // The 0xEE fill makes a buffer the driver never wrote fail the comparisons below.
        std::vector<unsigned char> frame(384 * 288 * bpp, 0xEE);
        QVERIFY(nextFrame(cam.get(), frame));
        // The colder half as the YV12 conversion renders its luma.
        unsigned char sample[6] = {sim::ThermalField::luma(30), sim::ThermalField::luma(30), sim::ThermalField::luma(30),
                                   sim::ThermalField::luma(30), 128, 128};
        unsigned char converted[16];
        // Running the same conversion on a 2x2 patch of cold luma with neutral chroma (128) gives
        // the exact value the driver should produce for the cold half. This avoids a fixed number
        // that would break if the conversion changed.
        QVERIFY(colour ? YV12_to_RGB24(sample, converted, 2, 2, false, false) : YV12_to_Gray(sample, converted, 2, 2, false, false));
        const int cold = converted[0];
        // Byte offset is (row * width + column) * bytes per pixel.
        const unsigned char* hot = frame.data() + (10 * 384 + 10) * bpp;
        const unsigned char* rest = frame.data() + (10 * 384 + 370) * bpp;
        // White-hot means the hottest temperature shows as 255.
        QCOMPARE(int(hot[0]), 255);
        QCOMPARE(int(rest[0]), cold);
        if (colour) {
            QCOMPARE(int(hot[1]), 255);
            QCOMPARE(int(hot[2]), 255);
            // Three bytes a pixel: the next pixel follows at once.
            QCOMPARE(int(rest[3]), cold);
        }
        CameraTest::frameNotices(cam.get(), int(frame.size()));
        cam->CameraStop();
        cam->CameraClose();
    }

    // A stream larger than the size the camera reported at opening is dropped,
    // never copied past the buffer.
    void oversizeFramesDropped()
    {
        // Unknown code 2 sizes the buffer at 384x288, but the stream sends 640x512, so every frame
        // is larger than the buffer.
        configure("10.0.1.1", "192.168.1.64,code=2,stream=640x512,fps=50");
        auto cam = create("192.168.1.64");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("resolution code 2 "));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sent a frame of 640 x 512"));
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        QTRY_VERIFY(HkSim_FramesSent("192.168.1.64") >= 5);
        // The canary copy proves getImage wrote nothing, not even part of a frame.
        std::vector<unsigned char> frame(384 * 288, 0x5A), canary = frame;
        QVERIFY(!cam->getImage(frame.data()));
        QVERIFY(frame == canary);
        int fps = -1;
        // No frame was accepted, so CheckFPS has nothing to report and returns false.
        QVERIFY(!cam->CheckFPS(fps));
        cam->CameraStop();
        cam->CameraClose();
    }

    // Temperature rectangles 0..9 of stages 0 and 1 become rules 10 g + j + 1;
    // others get none and never take another region's place.
    void rulesFromRegions()
    {
        // Stage 0's distance is what every rule carries in its distance field.
        gpWPara->distance[0] = 7;
        configure("10.0.1.1", "192.168.1.64");
        auto cam = createHot("192.168.1.64");
        QVERIFY(cam->CameraOpen());
        // Each corner is divided by 384 and 288 to give the fractions stored in the rules.
        const QRect rect(QPoint(100, 50), QPoint(201, 151));
        // Using 10 g + j + 1: {0,3} becomes rule 4 at position 3, {1,3} rule 14 at position 13,
        // and {1,2} rule 13 at position 12. {0,12} is out of range and only warned about, and
        // {2,0} belongs to a stage that gets no rules.
        auto s = store({{0, 3}, {1, 3}, {0, 12}, {1, 2}, {2, 0}}, rect);
        s->roiShape[1][4] = kShapeCircle; // not a rectangle: no rule
        s->roiFunc[1][4] = 9;
        // Raising the count to 5 brings region 4, the circle, into range so that the shape check
        // is what excludes it.
        s->roiNum[1] = 5;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("region 12 of stage 0 gets no rule"));
        cam->SetParams(QVariant::fromValue(s.get()), INTERFACE_SET_ROI);
        std::vector<unsigned char> block(HK_PRESET_SIZE);
        QCOMPARE(HkSim_StoredConfig("192.168.1.64", HK_CMD_SET_PRESET, block.data(), HK_PRESET_SIZE), HK_PRESET_SIZE);
        // The block starts with its own size as a 32-bit integer.
        QCOMPARE(hkGet<qint32>(block.data(), 0), HK_PRESET_SIZE);
        QCOMPARE(hkGet<quint16>(block.data(), HK_PRESET_PRESET), quint16(1));

        // A stage 0 rectangle becomes a point rule at its centre: (100 + 201) / 2 = 150 and (50 +
        // 151) / 2 = 100 in integer division. It is named after its region index.
        const unsigned char* point = rule(block, 3);
        QCOMPARE(int(point[HK_RULE_ENABLED]), 1);
        QCOMPARE(int(point[HK_RULE_NUMBER]), 4);
        QCOMPARE(int(point[HK_RULE_KIND]), 0);
        QCOMPARE(hkGet<quint16>(point, HK_RULE_DISTANCE), quint16(7));
        QCOMPARE(hkGet<float>(point, HK_RULE_EMISSIVITY), 0.95f);
        QCOMPARE(hkGet<float>(point, HK_RULE_REFLECTIVE), 23.0f);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(point) + HK_RULE_NAME), QByteArray("3"));
        QCOMPARE(hkGet<float>(point, HK_RULE_POINT), 150 / 384.0f);
        QCOMPARE(hkGet<float>(point, HK_RULE_POINT + 4), 100 / 288.0f);

        // A stage 1 rectangle becomes an area rule whose four corners run from top-left clockwise.
        const unsigned char* area = rule(block, 13);
        QCOMPARE(int(area[HK_RULE_NUMBER]), 14);
        QCOMPARE(int(area[HK_RULE_KIND]), 1);
        QCOMPARE(hkGet<qint32>(area, HK_RULE_REGION_COUNT), 4);
        const float expected[4][2] = {{100 / 384.0f, 50 / 288.0f}, {201 / 384.0f, 50 / 288.0f},
                                      {201 / 384.0f, 151 / 288.0f}, {100 / 384.0f, 151 / 288.0f}};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(hkGet<float>(area, HK_RULE_REGION_POINTS + 8 * k), expected[k][0]);
            QCOMPARE(hkGet<float>(area, HK_RULE_REGION_POINTS + 8 * k + 4), expected[k][1]);
        }
        // Slots after the four corners stay zero.
        QCOMPARE(hkGet<float>(area, HK_RULE_REGION_POINTS + 8 * 4), 0.0f);

        // Position 12 belongs to stage 1 region 2, not to stage 0 region 12.
        QCOMPARE(int(rule(block, 12)[HK_RULE_NUMBER]), 13);
        QCOMPARE(int(rule(block, 12)[HK_RULE_KIND]), 1);
        QCOMPARE(int(rule(block, 14)[HK_RULE_ENABLED]), 0); // the circle
        QCOMPARE(int(rule(block, 20)[HK_RULE_ENABLED]), 0); // stage 2
        cam->CameraClose();
    }

    void temperatures()
    {
        // A field of 36.9 degrees reads back as 3600: truncated to 36 and multiplied by 100.
        configure("10.0.1.1", "192.168.1.64,field=36.9");
        auto cam = createHot("192.168.1.64");
        QVERIFY(cam->CameraOpen());
        // These regions become rule 13 (stage 1, region 2) and rule 1 (stage 0, region 0).
        auto s = store({{1, 2}, {0, 0}}, QRect(QPoint(10, 10), QPoint(50, 50)));
        QVERIFY(cam->SetROI(s.get()));
        HkSim_ClearCallLog();
        QVariant out;
        // Stage 1, region 2 is read from rule 10 * 1 + 2 + 1 = 13, the last number of the logged
        // call.
        cam->GetParams(QJsonObject {{"detect", 1}, {"funcNO", 2}}, out, INTERFACE_GET_TEMPERATURE);
        QVERIFY(log().contains(" 23001 13\n"));
        QCOMPARE(out.toInt(), 3600); // whole degrees x 100
        out = QVariant();
        // A QVariantMap is accepted as well as a QJsonObject; rule 1 reads the same uniform field.
        cam->GetParams(QVariantMap {{"detect", 0}, {"funcNO", 0}}, out, INTERFACE_GET_TEMPERATURE);
        QCOMPARE(out.toInt(), 3600);

        // Regions without a rule, and rules the camera does not have, give no reading.
        out = QVariant();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("measures no region 0 of stage 2"));
        // Stage 2 has no rules, so a warning is given and out stays invalid.
        cam->GetParams(QJsonObject {{"detect", 2}, {"funcNO", 0}}, out, INTERFACE_GET_TEMPERATURE);
        QVERIFY(!out.isValid());
        // Stage 0 listed only region 0, so rule 6 was never set and there is no reading.
        cam->GetParams(QJsonObject {{"detect", 0}, {"funcNO", 5}}, out, INTERFACE_GET_TEMPERATURE);
        QVERIFY(!out.isValid());
        bool ok = true;
        // No rule 40 exists, so ok is set to false.
        cam->GetTemperature(40, &ok);
        QVERIFY(!ok);
        cam->CameraClose();
    }

    // A preset that cannot be read is not overwritten with a block that would
    // wipe the camera's other rules.
    void unreadablePresetKept()
    {
        configure("10.0.1.1", "192.168.1.64");
        auto cam = createHot("192.168.1.64");
        QVERIFY(cam->CameraOpen());
        // SetROI must read the preset before writing it; with that read failing, it returns false.
        HkSim_SetFailure("192.168.1.64", HK_CMD_GET_PRESET, HK_ERR_CONNECT);
        auto s = store({{0, 0}}, QRect(0, 0, 10, 10));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("preset not read"));
        QVERIFY(!cam->SetROI(s.get()));
        // -1 means the simulator has no stored SET_PRESET block at all.
        QCOMPARE(HkSim_StoredConfig("192.168.1.64", HK_CMD_SET_PRESET, nullptr, 0), -1);
        cam->CameraClose();
    }

    void imageSettings()
    {
        configure("10.0.1.1", "192.168.1.64");
        auto cam = create("192.168.1.64");
        QVERIFY(cam->CameraOpen());
        // Each setting writes the image block with its apply flag set to 1.
        cam->SetContrast(77);
        cam->SetSharp(66);
        unsigned char image[HK_IMAGE_SIZE];
        QCOMPARE(HkSim_StoredConfig("192.168.1.64", HK_CMD_SET_IMAGE, image, sizeof image), HK_IMAGE_SIZE);
        QCOMPARE(int(image[HK_IMAGE_CONTRAST]), 77);
        QCOMPARE(int(image[HK_IMAGE_SHARPNESS]), 66);
        QCOMPARE(int(image[HK_IMAGE_APPLY]), 1);
        // Returns an empty object and triggers a one-push focus.
        QCOMPARE(cam->setOnceExposeTime(true), QJsonObject());
        QVERIFY(log().contains("NET_DVR_FocusOnePush"));
        cam->CameraClose();
    }

    // One camera failing to log in leaves the SDK, and the other camera's
    // stream, alone.
    void failedLoginSparesOthers()
    {
        // Two local subnets, one camera on each; both are listed before the second is removed.
        configure("10.0.1.1,10.0.5.1", "192.168.1.64,fps=30;192.168.5.64");
        QCOMPARE(found.size(), 2);
        auto first = create("192.168.1.64");
        auto second = create("192.168.5.64");
        QVERIFY(first->CameraOpen());
        QVERIFY(first->CameraStart());
        std::vector<unsigned char> frame(384 * 288);
        QVERIFY(nextFrame(first.get(), frame));
        // The camera disappears after being listed, so only its opening fails.
        HkSim_SetPresent("192.168.5.64", 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Login DVR failed"));
        QVERIFY(!second->CameraOpen());
        // The SDK stays initialised because the first camera still holds it.
        QCOMPARE(HkSim_Initialised(), 1);
        const long sent = HkSim_FramesSent("192.168.1.64");
        // The first stream keeps running: more than two further frames are sent after the failed
        // login.
        QTRY_VERIFY(HkSim_FramesSent("192.168.1.64") > sent + 2);
        QVERIFY(nextFrame(first.get(), frame));
        first->CameraStop();
        first->CameraClose();
    }

    // The third second in a row without frames makes the camera lost; a
    // frame in between starts the count again.
    void lostAfterThreeSilentChecks()
    {
        // Each isCameraConnect call counts as one check; frames arrive at 30 per second.
        configure("10.0.1.1", "192.168.1.64,fps=30");
        auto cam = create("192.168.1.64");
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        std::vector<unsigned char> frame(384 * 288);
        QVERIFY(nextFrame(cam.get(), frame));
        QVERIFY(cam->isCameraConnect());
        QVERIFY(cam->isCameraConnect());
        // A frame between checks resets the silent count, so the next check still passes.
        QVERIFY(nextFrame(cam.get(), frame)); // a frame after the checks
        QVERIFY(cam->isCameraConnect());
        HkSim_SetStalled("192.168.1.64", 1);
        // While stalled, QTRY polls until the third check in a row without frames returns false.
        QTRY_VERIFY(!cam->isCameraConnect());
        cam->CameraLost();
        // Restart fails while the stall lasts; once frames resume, it succeeds within the 10 s.
        QVERIFY(!cam->CameraRestart());
        HkSim_SetStalled("192.168.1.64", 0);
        QTRY_VERIFY_WITH_TIMEOUT(cam->CameraRestart(), 10000);
        cam->CameraStop();
        cam->CameraClose();
    }

    // Pulled mid-run: lost, and back when the SDK's reconnection brings the
    // stream back on the open port.
    void pulledAndReturned()
    {
        configure("10.0.1.1", "192.168.1.64,fps=30");
        auto cam = create("192.168.1.64");
        QVERIFY(cam->CameraOpen());
        QVERIFY(cam->CameraStart());
        std::vector<unsigned char> frame(384 * 288);
        QVERIFY(nextFrame(cam.get(), frame));
        // Removing the camera cuts the stream; connection checks fail until it returns.
        HkSim_SetPresent("192.168.1.64", 0);
        QTRY_VERIFY(!cam->isCameraConnect());
        cam->CameraLost();
        QVERIFY(!cam->CameraRestart());
        // Once the camera is back, restart succeeds after the SDK reconnects, and a fresh frame
        // must follow.
        HkSim_SetPresent("192.168.1.64", 1);
        QTRY_VERIFY_WITH_TIMEOUT(cam->CameraRestart(), 10000);
        QVERIFY(nextFrame(cam.get(), frame));
        cam->CameraStop();
        cam->CameraClose();
    }
};

// Creates the application object that the camera drivers need and runs every private slot in turn.
QTEST_MAIN(TstHkHotCamera)
#include "tst_hkhotcamera.moc"
