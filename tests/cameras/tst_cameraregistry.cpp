/*
 * Tests the camera registry through its globals. Each test fills cameraList, cameraTypeList,
 * cameraInterfaceMap, gSerialNB or gCamNO, calls sortCamera, CreateCamera, getCameraTypeCount,
 * CheckCameraID or SaveSN, and reads the results back. SaveSN writes through the RecordingWindow
 * installed as gpWin. That window's snQuery points at a SQLite table in a temporary directory, and
 * its InsertRecord keeps every text. init rebuilds all of this before each test, so no test sees
 * another's cameras, rows or records.
 */
#include "cameraregistry.h"
#include "camerainterface.h"
#include "cameratest.h"
#include "cammerwidgetbase.h"
#include "hcnetsdksim.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "mvsdksim.h"
#include "simulatecamera.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>
#include <vector>

using CameraTest::nextFrame;

namespace {

// The main window as the registry sees it: its "SN.db" query and its records.
class RecordingWindow : public MoJuWizardBase {
public:
    // Keeps each text in arrival order, so tests can compare what SaveSN reported for each
    // position.
    void InsertRecord(QString text) override { records << text; }
    QStringList records;
};

// qstrncpy cuts the serial to the size of serialNB and terminates it.
cameraInfo camera(const char* serial, int index, const char* iid = "mindCamera_IID")
{
    cameraInfo c;
    c.index = index;
    c.iid = iid;
    qstrncpy(c.serialNB, serial, sizeof c.serialNB);
    return c;
}

// Each entry reads serial/index, where index is the place at enumeration; "B/2" first means the
// third camera found was sorted to the front.
QStringList order()
{
    QStringList names;
    for (const cameraInfo& c : qAsConst(cameraList))
        names << QString("%1/%2").arg(c.serialNB).arg(c.index);
    return names;
}

// The expected table when every position holds "0", the value store() gives unused positions.
QStringList eightZeros()
{
    QStringList z;
    for (int k = 0; k < kMaxCameras; ++k)
        z << "0";
    return z;
}

// Positions past the end of serials get "0", so store({}) clears all eight.
void store(const QStringList& serials)
{
    for (int k = 0; k < kMaxCameras; ++k)
        qstrncpy(gSerialNB[k], k < serials.size() ? serials[k].toLatin1().constData() : "0", sizeof gSerialNB[k]);
}

} // namespace

// Enumeration, ordering by the stored serial numbers, creation of driver
// objects, and the saving of serial numbers to "SN.db".
class TstCameraRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<RecordingWindow> win;
    std::vector<std::unique_ptr<CammerWidgetBase>> views;

    QStringList rows()
    {
        QStringList values;
        QSqlQuery q(QSqlDatabase::database("dbT"));
        for (int k = 0; k < kMaxCameras; ++k) {
            q.exec(QString("select value from sysparam where name='serialNB%1'").arg(k));
            values << (q.next() ? q.value(0).toString() : QString("<none>"));
        }
        return values;
    }
    // The view's index is its place in views, and its pointer goes into the window's cameraViews
    // at the same place; numCamera follows the count.
    void addView(const char* serial)
    {
        auto v = std::make_unique<CammerWidgetBase>(int(views.size()));
        std::memset(v->cameraIdentity, 0, sizeof v->cameraIdentity);
        qstrncpy(v->cameraIdentity, serial, 96);
        win->cameraViews[views.size()] = v.get();
        views.push_back(std::move(v));
        numCamera = int(views.size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A named connection, "dbT", lets rows() and the window's query reach the same file.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbT");
        db.setDatabaseName(dir.filePath("SN.db"));
        QVERIFY(db.open());
    }
    void init()
    {
        cameraList.clear();
        cameraTypeList.clear();
        cameraInterfaceMap.clear();
        store({});
        std::fill(std::begin(gCamNO), std::end(gCamNO), 0);
        QSqlQuery q(QSqlDatabase::database("dbT"));
        q.exec("drop table if exists sysparam");
        QVERIFY(q.exec("create table sysparam (name text, value text)"));
        // Rows start as old0 to old7, so a row that SaveSN writes differs from its starting value.
        for (int k = 0; k < kMaxCameras; ++k)
            QVERIFY(q.exec(QString("insert into sysparam values ('serialNB%1', 'old%1')").arg(k)));
        win = std::make_unique<RecordingWindow>();
        win->snQuery = QSqlQuery(QSqlDatabase::database("dbT"));
        gpWin = win.get();
        views.clear();
        numCamera = 0;
    }
    void cleanup()
    {
        // gpWin is cleared before the window it points to is destroyed.
        gpWin = nullptr;
        views.clear();
        win.reset();
        qDeleteAll(cameraInterfaceMap); // prototypes live for the run; here the test ends them
        cameraInterfaceMap.clear();
    }

    void sortByStoredSerials_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("expected");
        // B is stored at position 0 and A at 1. Found A(0), Q(1), B(2) come out as B, then A, then
        // the unstored Q in found order.
        QTest::newRow("positions 1 and 2") << QStringList {"B", "A"} << QStringList {"A", "Q", "B"}
                                           << QStringList {"B/2", "A/0", "Q/1"};
        // X is found twice: the later X, index 2, takes the stored place, and the earlier one
        // falls among the unstored in found order.
        QTest::newRow("later duplicate first") << QStringList {"X"} << QStringList {"X", "Y", "X"}
                                               << QStringList {"X/2", "X/0", "Y/1"};
        // D, stored at the last position, still comes after C at the first; none of the six "0"
        // positions between them holds a found serial.
        QTest::newRow("position 8 after 1") << QStringList {"C", "0", "0", "0", "0", "0", "0", "D"}
                                            << QStringList {"D", "E", "C"} << QStringList {"C/2", "D/0", "E/1"};
        QTest::newRow("nothing stored") << QStringList {} << QStringList {"A", "B"} << QStringList {"A/0", "B/1"};
        QTest::newRow("empty list") << QStringList {"A"} << QStringList {} << QStringList {};
    }
    void sortByStoredSerials()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, found);
        QFETCH(QStringList, expected);
        store(stored);
        // Each entry's index is its place in found, which order() shows after the slash.
        for (int i = 0; i < found.size(); ++i)
            cameraList << camera(found[i].toLatin1().constData(), i);
        sortCamera();
        QCOMPARE(order(), expected);
    }

    void createAndTally()
    {
        cameraInfo unknown = camera("X", 0, "noSuchCamera_IID");
        // An IID with no prototype in cameraInterfaceMap gives null.
        QVERIFY(!CreateCamera(unknown));
        cameraInterfaceMap.insert("simulateCamera_IID", new SimulateCamera);
        // The returned object is owned here and destroyed at the end of the test; cleanup deletes
        // the prototype itself.
        std::unique_ptr<CameraInterface> sim(CreateCamera(camera("", 1, "simulateCamera_IID")));
        QVERIFY(sim);
        QCOMPARE(sim->getIID(), QString("simulateCamera_IID"));
        cameraTypeList << cameraTypeInfo {"mindCamera_IID", 3} << cameraTypeInfo {"mindCamera_IID", 5};
        // Two entries share the IID, and the count is the first one's, 3, rather than 5 or 8. The
        // match is case-sensitive, and an absent IID counts 0.
        QCOMPARE(getCameraTypeCount("mindCamera_IID"), 3);
        QCOMPARE(getCameraTypeCount("MINDCAMERA_IID"), 0);
        QCOMPARE(getCameraTypeCount("HKHotCamera_IID"), 0);
    }

    // Two GigE cameras whose serial numbers are stored in reverse order come
    // out in the stored order, before the thermal camera stored nowhere, and
    // each delivers the stand-in's pattern through its own driver object.
    void enumerateOrderAndStream()
    {
        qputenv("MOULDPANEL_MVSIM_CAMERAS", "SN-A,size=64x32,source=pattern;SN-B,size=64x32,source=pattern");
        MvSim_Configure();
        qputenv("MOULDPANEL_HKSIM_LOCALIP", "10.0.1.9");
        qputenv("MOULDPANEL_HKSIM_CAMERAS", "192.168.1.64,serial=TC1");
        HkSim_Configure();
        // SN-B is stored first, so SN-B, found at index 1, is sorted ahead of SN-A.
        store({"SN-B", "SN-A"});
        gUseCameraType = 0xBC;
        CheckCameraID();
        QCOMPARE(order(), (QStringList {"SN-B/1", "SN-A/0", "TC1/0"}));
        QCOMPARE(cameraTypeList.size(), 2);
        QCOMPARE(cameraTypeList[0].iid, QString("HKHotCamera_IID"));
        QCOMPARE(cameraTypeList[0].count, 1);
        QCOMPARE(cameraTypeList[1].iid, QString("mindCamera_IID"));
        QCOMPARE(cameraTypeList[1].count, 2);
        QCOMPARE(cameraInterfaceMap.keys(), (QStringList {"HKHotCamera_IID", "mindCamera_IID", "zorCamera_IID"}));

        for (int v = 0; v < 2; ++v) {
            // After sorting, the first two entries are the GigE cameras, and only these are
            // streamed.
            std::unique_ptr<CameraInterface> cam(CreateCamera(cameraList[v]));
            QVERIFY(cam);
            cam->setColor(true);
            QVERIFY(cam->CameraOpen());
            QVERIFY(cam->CameraStart());
            std::vector<unsigned char> frame(64 * 32 * 3);
            QVERIFY(nextFrame(cam.get(), frame));
            // Pixel (1, 1): bytes (frame number, y, x), the next pixel at once.
            QCOMPARE(int(frame[3 * 65 + 1]), 1);
            QCOMPARE(int(frame[3 * 65 + 2]), 1);
            // A row is 64 pixels, so pixel 66 is (2, 1). Its first byte carries the same frame
            // number as pixel 0, and its x is 2. Pixel 63 is the last of row 0, so its x is 63.
            QCOMPARE(int(frame[3 * 66]), int(frame[0]));
            QCOMPARE(int(frame[3 * 66 + 2]), 2);
            QCOMPARE(int(frame[3 * 63 + 2]), 63);
            double serving = 0;
            MvSim_GetValue(cameraList[v].serialNB, "playing", &serving);
            QCOMPARE(serving, 1.0);
            cam->CameraStop();
            cam->CameraClose();
        }
        HkSim_Configure();
    }

    // With no smart camera client nothing answers, and the registry goes on.
    void familiesBySelection()
    {
        qputenv("MOULDPANEL_MVSIM_CAMERAS", "SN-A");
        MvSim_Configure();
        // With this selection SN-A is not enumerated, and the only registered prototype is
        // zorCamera_IID.
        gUseCameraType = 0x80 | 0x20 | 0x08;
        CheckCameraID();
        QVERIFY(cameraList.isEmpty());
        QVERIFY(cameraTypeList.isEmpty());
        QCOMPARE(cameraInterfaceMap.keys(), QStringList {"zorCamera_IID"});
        gUseCameraType = 0x04;
        cameraList << camera("kept", 5);
        cameraTypeList << cameraTypeInfo {"stale", 1};
        CheckCameraID();
        QCOMPARE(order(), (QStringList {"kept/5", "SN-A/0"})); // the list is not emptied
        QCOMPARE(cameraTypeList.size(), 1);
    }

    void saveReset()
    {
        addView("AAA");
        addView("BBB");
        store({"AAA", "BBB", "CCC"});
        // SaveSN(1) writes "0" to all eight rows and every gSerialNB entry, including position 2
        // where CCC was stored with no view behind it. It records only the two views' positions.
        QVERIFY(SaveSN(1));
        QCOMPARE(rows(), eightZeros());
        QCOMPARE(win->records, (QStringList {"Save SN 1: 0", "Save SN 2: 0"}));
        for (const auto& entry : gSerialNB)
            QCOMPARE(QByteArray(entry), QByteArray("0"));
    }

    void saveViews_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QStringList>("expected");
        // Each list gives the 0-based positions of view 0 and view 1; rows that no view names
        // become "0", not their old values.
        QTest::newRow("straight") << QList<int> {0, 1} << QStringList {"AAA", "B'B", "0", "0", "0", "0", "0", "0"};
        QTest::newRow("swapped") << QList<int> {1, 0} << QStringList {"B'B", "AAA", "0", "0", "0", "0", "0", "0"};
        // Both views at position 1: view 1's B'B replaces view 0's AAA, and row 0 becomes "0".
        QTest::newRow("same position, later wins") << QList<int> {1, 1} << QStringList {"0", "B'B", "0", "0", "0", "0", "0", "0"};
        // 8 and -1 lie outside 0..7, so no serial is written and every row becomes "0".
        QTest::newRow("outside 0..7 skipped") << QList<int> {8, -1} << eightZeros();
        QTest::newRow("position 8 is index 7") << QList<int> {7, 0} << QStringList {"B'B", "0", "0", "0", "0", "0", "0", "AAA"};
    }
    void saveViews()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QStringList, expected);
        addView("AAA");
        addView("B'B"); // a quote from the device must not break the statement
        gCamNO[0] = positions[0];
        gCamNO[1] = positions[1];
        QVERIFY(SaveSN(0));
        QCOMPARE(rows(), expected);
        // The records name positions 1 and 2 with each row's new value, whichever view wrote it,
        // so the swapped case reports B'B first.
        QCOMPARE(win->records, (QStringList {"Save SN 1: " + expected[0], "Save SN 2: " + expected[1]}));
        // gSerialNB follows the table, checked here at the last position.
        QCOMPARE(QString::fromLatin1(gSerialNB[7]), expected[7]);
    }

    // A row that could not be written is not reported as saved.
    void failedRowNotRecorded()
    {
        addView("AAA");
        addView("BBB");
        gCamNO[0] = 0;
        gCamNO[1] = 1;
        // With this row gone, the save of position 2 touches no row, so SaveSN fails for it.
        QSqlQuery(QSqlDatabase::database("dbT")).exec("delete from sysparam where name='serialNB1'");
        // The test also fails if this warning is never issued.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("position 2 not saved"));
        QVERIFY(!SaveSN(0));
        QCOMPARE(win->records, QStringList {"Save SN 1: AAA"});
        QCOMPARE(rows()[1], QString("<none>")); // updated only, never inserted
    }
};

QTEST_MAIN(TstCameraRegistry)
#include "tst_cameraregistry.moc"
