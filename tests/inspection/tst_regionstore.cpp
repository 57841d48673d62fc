/*
 * Tests the region store against a real SQLite file: each test opens a fresh PARAM.db with an
 * empty cammer0 table on the connection "dbIn", writes stage rows "detectN" and region rows
 * "ROIg-j", and builds a TestView whose savedStore loads them with LoadDatafromFile. The checks
 * then read the store's counts, shapes, rectangles and the masks it hands to the view.
 * SaveDatatoFile writes the store back, and the rows are compared. Faults on load or save are
 * checked against the warnings kept by warnOperator, the "not saved" log and a table dump taken
 * before the save. The store and the tests share one connection, so the tests can see the store's
 * transaction state.
 */
#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "logcapture.h"
#include "main.h"
#include "messagetable.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <opencv2/core.hpp>
#include <memory>
#include <type_traits>
#include <vector>

// Polygons hold only the vertices written; reserving them all made a store
// tens of megabytes.
static_assert(sizeof(CammerSingleton) < 512 * 1024, "a store costs what its regions hold");

namespace {

// The camera view as the real one is built: a widget first, the engine's base
// second, so the base sits at an offset inside the object.
class TestView : public QWidget, public CammerWidgetBase {
public:
    explicit TestView(int camera) : CammerWidgetBase(camera) {}
    using QWidget::update;
    // Counts each repaint before passing it on, so viewRepaintReachesTheWidget can see that a call
    // made through the engine's base lands here.
    void update() override
    {
        ++repaints;
        QWidget::update();
    }
    // Keeps the texts the store would show the operator; the load tests compare them to
    // message0().
    void warnOperator(const QString& text) override { warnings << text; }

    QStringList warnings;
    int repaints = 0;
};

// Builds a rectangle from inclusive corners, the way region rectangles are compared: coords(3, 20,
// 1917, 30) is 1915 wide and 11 high, the mask size the rectangle case expects.
QRect coords(int x1, int y1, int x2, int y2)
{
    QRect r;
    r.setCoords(x1, y1, x2, y2);
    return r;
}

} // namespace

// The region store against a real "PARAM.db" on the connection "dbIn".
class TstRegionStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString dbPath;

    // The store reaches the database through this same connection name, so tests and store share
    // one connection and its transaction state.
    QSqlDatabase db() { return QSqlDatabase::database(QStringLiteral("dbIn")); }

    void exec(const QString& statement)
    {
        QSqlQuery q(db());
        QVERIFY2(q.exec(statement), qPrintable(statement + " - " + q.lastError().text()));
    }
    void put(const QString& name, const QString& value)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into cammer0 values(?, ?)"));
        q.addBindValue(name);
        q.addBindValue(value);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Reads the whole table into a map. A failed select, as with the table renamed away, gives an
    // empty map rather than failing the test. Rows sharing a name keep the last one read.
    QMap<QString, QString> dump()
    {
        QMap<QString, QString> rows;
        QSqlQuery q(db());
        if (q.exec(QStringLiteral("select name, value from cammer0")))
            while (q.next())
                rows.insert(q.value(0).toString(), q.value(1).toString());
        return rows;
    }
    QString row(const QString& name) { return dump().value(name); }
    // Closes the shared connection and reopens it with new SQLite options; an empty string goes
    // back to the defaults.
    void reopen(const QString& options)
    {
        {
            QSqlDatabase d = db();
            d.close();
            d.setConnectOptions(options);
            QVERIFY(d.open());
        }
    }
    // Message 0 in the selected language: the table holds its entries in groups of four, picked by
    // gLan, which initTestCase sets to 1.
    static QString message0() { return gaLanStr[0 * 4 + gLan]; }

private slots:
    // The 1920 by 1080 display sets the band that regions are pulled into (3 to 1917 across in the
    // cases below). The message table must be filled before any warning text is compared.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        gShowW = 1920;
        gShowH = 1080;
        gLan = 1;
        fillMessageTable();
    }

    void init()
    {
        // Each test starts from a fresh file that holds only an empty cammer0 table.
        dbPath = dir.filePath(QStringLiteral("PARAM.db"));
        QFile::remove(dbPath);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
        d.setDatabaseName(dbPath);
        QVERIFY(d.open());
        exec(QStringLiteral("create table cammer0 (name text, value text)"));
    }

    void cleanup()
    {
        {
            // The handle is dropped at the end of this block, so removeDatabase finds no
            // connection still in use. "locker" is removed too, in case the locked case left it
            // behind.
            QSqlDatabase d = db();
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("dbIn"));
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }

    void emptyTableGainsStageRows()
    {
        TestView view(0);
        // Loading an empty table adds a row "detectN" with value 0 for each of the eight stages
        // and loads no regions.
        QVERIFY(view.savedStore->LoadDatafromFile(&view));
        const QMap<QString, QString> rows = dump();
        QCOMPARE(rows.size(), 8);
        for (int g = 0; g < 8; ++g) {
            QCOMPARE(rows.value(QStringLiteral("detect%1").arg(g)), QStringLiteral("0"));
            QCOMPARE(view.savedStore->roiNum[g], 0);
        }
        QVERIFY(view.warnings.isEmpty());
    }

    void loadRegionRow_data()
    {
        QTest::addColumn<QString>("stored");    // null: no row
        QTest::addColumn<int>("shape");
        QTest::addColumn<QRect>("display");     // the display rectangle of the shape in use
        QTest::addColumn<int>("out");
        QTest::addColumn<QSize>("maskSize");    // empty: no mask handed over
        QTest::addColumn<int>("lit");           // mask pixels of 255, -1 unchecked
        QTest::addColumn<QString>("resaved");

        // The default region a stage gets for a missing or unusable row: a rectangle from 50,50 to
        // 100,100 with sensitivity 25, the value written back in its place.
        const QString dflt = QStringLiteral("3 25 100 0 1 0 0 50 50 100 100");
        // Fields of a region row as these cases use them: roiPara3, roiPara1, two more numbers,
        // the shape (1 rectangle, 2 polygon, 4 circle), the output group, the vertex count, then
        // the coordinates. Here x -10 and 5000 are pulled to 3 and 1917, and output group 7 reads
        // as 0.
        QTest::newRow("rectangle pulled into the band")
            << "3 25 100 0 1 7 0 -10 20 5000 30" << 1 << coords(3, 20, 1917, 30) << 0 << QSize(1915, 11)
            << 1915 * 11 << "3 25 100 0 1 0 0 3 20 1917 30";
        // A circle's last number packs both radii: 1310820 is 20 * 65536 + 100, so the inner
        // radius is 20 and the outer 100, and the display rectangle runs 300..499 around the
        // centre 400,300.
        QTest::newRow("ring") << "3 25 100 0 4 2 0 400 300 1310820" << 4 << coords(300, 200, 499, 399) << 2
                              << QSize(200, 200) << -1 << "3 25 100 0 4 2 0 400 300 1310820";
        QTest::newRow("polygon") << "5 30 200 1 2 3 3 100 100 300 100 200 250 " << 2 << coords(80, 80, 299, 249) << 3
                                 << QSize(200, 150) << -1 << "5 30 200 1 2 3 3 100 100 300 100 200 250 ";
        // Corners stored as 200,150 then 100,50 are swapped on load and saved in order, giving a
        // 101 by 101 mask.
        QTest::newRow("corners out of order") << "3 25 100 0 1 1 0 200 150 100 50" << 1 << coords(100, 50, 200, 150)
                                              << 1 << QSize(101, 101) << 101 * 101 << "3 25 100 0 1 1 0 100 50 200 150";
        // A polygon with no vertices, or one with 8097 when the round trip keeps 8096, falls back
        // to the default rectangle.
        QTest::newRow("polygon of no vertices") << "7 8 9 5 2 2 0 " << 1 << coords(50, 50, 100, 100) << 0
                                                << QSize(51, 51) << 51 * 51 << dflt;
        QTest::newRow("polygon of 8097 vertices") << "7 8 9 5 2 1 8097 10 10 20 20 " << 1 << coords(50, 50, 100, 100)
                                                  << 0 << QSize(51, 51) << 51 * 51 << dflt;
        // A radius of 200 around x 100 would leave the band, so it shrinks to 97, the distance to
        // the edge at 3. The box becomes 3..196 by 443..636.
        QTest::newRow("circle kept inside the band") << "3 25 100 0 4 0 0 100 540 200" << 4 << coords(3, 443, 196, 636)
                                                     << 0 << QSize(194, 194) << -1 << "3 25 100 0 4 0 0 100 540 97";
        // 13107300 is an inner radius of 200 over an outer one of 100. The inner radius is cut to
        // 100 (6553700 = 100 * 65536 + 100), and the ring then has no lit pixel.
        QTest::newRow("inner radius above outer")
            << "3 25 100 0 4 0 0 400 300 13107300" << 4 << coords(300, 200, 499, 399) << 0 << QSize(200, 200) << 0
            << "3 25 100 0 4 0 0 400 300 6553700";
        // The missing y1, x2 and y2 read as 0 and are pulled into the band at 3, so only x2 60
        // survives, leaving a 58 by 1 strip.
        QTest::newRow("numbers missing at the end") << "3 25 100 0 1 0 0 60" << 1 << coords(3, 3, 60, 3) << 0
                                                    << QSize(58, 1) << 58 << "3 25 100 0 1 0 0 3 3 60 3";
        // Shape 3 is kept as stored but gets no display rectangle or mask, and only the head of
        // its row is written back.
        QTest::newRow("unknown shape") << "3 25 100 0 3 1 0 1 2 3 4" << 3 << QRect() << 1 << QSize() << -1
                                       << "3 25 100 0 3 1 ";
        QTest::newRow("missing row") << QString() << 1 << coords(50, 50, 100, 100) << 0 << QSize(51, 51) << 51 * 51
                                     << dflt;
    }
    void loadRegionRow()
    {
        QFETCH(QString, stored);
        QFETCH(int, shape);
        QFETCH(QRect, display);
        QFETCH(int, out);
        QFETCH(QSize, maskSize);
        QFETCH(int, lit);
        QFETCH(QString, resaved);

        // detect0 gives stage 0 one region; the eight numbers after the count are the stage's
        // extra values.
        put(QStringLiteral("detect0"), QStringLiteral("1 0 0 0 0 0 0 0 0"));
        if (!stored.isNull())
            put(QStringLiteral("ROI0-0"), stored);
        TestView view(0);
        // Cleared first, so any mask seen afterwards can only come from the load.
        view.roiMask[0][0] = cv::Mat();
        CammerSingleton& s = *view.savedStore;
        QVERIFY(s.LoadDatafromFile(&view));
        QCOMPARE(s.roiNum[0], 1);
        QCOMPARE(s.roiShape[0][0], shape);
        QCOMPARE(s.roiOut[0], out);
        if (shape == 1)
            QCOMPARE(s.roiRect[0][0].rect, display);
        else if (shape == 4)
            QCOMPARE(s.roiCircle[0][0].rect, display);
        else if (shape == 2)
            QCOMPARE(s.roiPolygon[0][0].rect, display);

        const cv::Mat& mask = view.roiMask[0][0];
        if (maskSize.isEmpty()) {
            QVERIFY(mask.empty());
        } else {
            QCOMPARE(QSize(mask.cols, mask.rows), maskSize);
            // The mask is sized by the region's image rectangle, not by its display one.
            QCOMPARE(QSize(mask.cols, mask.rows), s.RegionImageRect(0, 0).size());
            if (lit >= 0)
                QCOMPARE(cv::countNonZero(mask), lit);
        }

        QVERIFY(s.SaveDatatoFile());
        QCOMPARE(row(QStringLiteral("ROI0-0")), resaved);
    }

    void ringLoadsWithItsHole()
    {
        put(QStringLiteral("detect0"), QStringLiteral("1"));
        put(QStringLiteral("ROI0-0"), QStringLiteral("3 25 100 0 4 2 0 400 300 1310820"));
        TestView view(0);
        QVERIFY(view.AllocateImageBuffers(960, 540, false, 2, 1));  // two display pixels per image pixel
        QVERIFY(view.savedStore->LoadDatafromFile(&view));
        const Circle& c = view.savedStore->roiCircle[0][0];
        QCOMPARE(c.radius, 100);
        // The packed 1310820 gives radii 100 and 20 in display pixels. These halve to 50 and 10 in
        // the image, and the image box is 150..249 by 100..199 around the centre 200,150.
        QCOMPARE(c.innerRadius, 20);
        QCOMPARE(c.imageRadius, 50);
        QCOMPARE(c.imageInnerRadius, 10);
        QCOMPARE(c.imageRect, coords(150, 100, 249, 199));
        const cv::Mat& mask = view.roiMask[0][0];
        QCOMPARE(mask.rows, 100);
        // The centre falls in the hole, the point 30 pixels out lies in the ring, and the corner
        // lies outside the circle.
        QCOMPARE(int(mask.at<uchar>(50, 50)), 0);
        QCOMPARE(int(mask.at<uchar>(50, 80)), 255);
        QCOMPARE(int(mask.at<uchar>(0, 0)), 0);
    }

    void stageCount_data()
    {
        QTest::addColumn<QString>("stageRow");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("warnings");
        // More than 50 regions, or a negative count, loads none and warns with message 0. A count
        // that is not a number loads none and gives no warning.
        QTest::newRow("51") << "51 0 0 0 0 0 0 0 0" << 0 << 1;
        QTest::newRow("negative") << "-1" << 0 << 1;
        QTest::newRow("50") << "50 0 0 0 0 0 0 0 0" << 50 << 0;
        QTest::newRow("not a number") << "many" << 0 << 0;
    }
    void stageCount()
    {
        QFETCH(QString, stageRow);
        QFETCH(int, loaded);
        QFETCH(int, warnings);
        put(QStringLiteral("detect2"), stageRow);
        put(QStringLiteral("ROI2-0"), QStringLiteral("1 2 3 4 1 1 0 200 200 300 300"));
        TestView view(0);
        QVERIFY(view.savedStore->LoadDatafromFile(&view));
        const CammerSingleton& s = *view.savedStore;
        QCOMPARE(s.roiNum[2], loaded);
        QCOMPARE(view.warnings.size(), warnings);
        for (const QString& w : view.warnings)
            QCOMPARE(w, message0());
        // With 50 regions only region 0 has a row, so region 49 gets the default rectangle and its
        // 51-row mask.
        if (loaded == 50) {
            QCOMPARE(s.roiRect[2][0].rect, coords(200, 200, 300, 300));
            QCOMPARE(s.roiRect[2][49].rect, coords(50, 50, 100, 100));
            QCOMPARE(s.roiPara1[2][49], 25);
            QCOMPARE(view.roiMask[2][49].rows, 51);
        }
    }

    void outputGroupIsSharedAcrossStages()
    {
        put(QStringLiteral("detect0"), QStringLiteral("2"));
        put(QStringLiteral("ROI0-0"), QStringLiteral("3 25 100 0 1 2 0 60 60 90 90"));
        put(QStringLiteral("ROI0-1"), QStringLiteral("3 25 100 0 1 1 0 60 60 90 90"));
        put(QStringLiteral("detect1"), QStringLiteral("2"));
        put(QStringLiteral("ROI1-1"), QStringLiteral("3 25 100 0 1 3 0 60 60 90 90"));
        TestView view(0);
        QVERIFY(view.savedStore->LoadDatafromFile(&view));
        // Stage 1 has no row for region 0: its default does not take away the
        // group stage 0's row gave. Its row for region 1 is the later one.
        QCOMPARE(view.savedStore->roiOut[0], 2);
        QCOMPARE(view.savedStore->roiOut[1], 3);
    }

    void saveRoundTrip()
    {
        // 8096 vertices, one fewer than the count the loader refuses. The row ends in a space
        // after the last pair, as the store writes it.
        QString bigPolygon = QStringLiteral("1 2 3 0 2 1 8096 ");
        for (int k = 0; k < 8096; ++k)
            bigPolygon += QStringLiteral("%1 %2 ").arg(100 + k % 1000).arg(100 + (k * 7) % 900);
        const QMap<QString, QString> original = {
            {"detect0", "3 1 2 3 4 5 6 7 8"},
            {"ROI0-0", "3 25 100 0 1 2 0 10 20 300 400"},
            {"ROI0-1", "12800 5 900 1 4 1 0 960 540 3276900"},
            {"ROI0-2", bigPolygon},
            {"detect1", "0 0 0 0 0 0 0 0 -7"},
            {"detect2", "1 0 0 0 0 0 0 0 0"},
            {"ROI2-0", "1 2 3 9 2 2 4 10 10 200 10 200 200 10 200 "},
            {"detect3", "0 0 0 0 0 0 0 0 0"},
            {"detect4", "0 0 0 0 0 0 0 0 0"},
            {"detect5", "0 0 0 0 0 0 0 0 0"},
            {"detect6", "0 0 0 0 0 0 0 0 0"},
            {"detect7", "2 0 0 0 0 0 0 0 0"},
            {"ROI7-0", "3 25 100 0 1 2 0 3 3 1917 1077"},
            {"ROI7-1", "3 25 100 10 1 1 0 500 500 600 600"},
        };
        for (auto it = original.begin(); it != original.end(); ++it)
            put(it.key(), it.value());
        TestView first(0);
        QVERIFY(first.savedStore->LoadDatafromFile(&first));
        QCOMPARE(first.savedStore->roiPolygon[0][2].pointNum, 8096);

        // The table is emptied down to bare stage rows, so every row compared below is one the
        // save wrote.
        exec(QStringLiteral("delete from cammer0"));
        for (int g = 0; g < 8; ++g)
            put(QStringLiteral("detect%1").arg(g), QStringLiteral("0"));
        QVERIFY(first.savedStore->SaveDatatoFile());
        const QMap<QString, QString> saved = dump();
        for (auto it = original.begin(); it != original.end(); ++it)
            QCOMPARE(saved.value(it.key()), it.value());
        // No row beyond the original ones: stages 1 and 3 to 6 get no region rows, and the -7
        // among detect1's extras is kept.
        QCOMPARE(saved.size(), original.size());

        // The edited store is a whole copy of the saved one.
        *first.editStore = *first.savedStore;
        TestView second(0);
        QVERIFY(second.savedStore->LoadDatafromFile(&second));
        const CammerSingleton& a = *first.editStore;
        const CammerSingleton& b = *second.savedStore;
        // The copy made by assignment and a fresh load of the saved rows agree byte for byte on
        // counts and stage extras.
        QCOMPARE(std::memcmp(a.roiNum, b.roiNum, sizeof a.roiNum), 0);
        QCOMPARE(std::memcmp(a.detectExtra, b.detectExtra, sizeof a.detectExtra), 0);
        QCOMPARE(b.roiPara3[0][1], 12800);
        QCOMPARE(b.roiCircle[0][1].innerRadius, 50);
        QCOMPARE(b.roiPolygon[2][0].points[2], QPoint(200, 200));
        for (int g = 0; g < 8; ++g)
            for (int j = 0; j < b.roiNum[g]; ++j)
                QCOMPARE(first.roiMask[g][j].size(), second.roiMask[g][j].size());
    }

    // Copies and comparisons follow every member the old whole-block ones
    // did, vertices past the count and vertices never written included.
    void copyAndCompareSeeEveryVertex_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("equal");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("unwritten vertex written as zero") << "zero" << true;
        QTest::newRow("vertex inside the count") << "inside" << false;
        QTest::newRow("vertex past the count") << "past" << false;
        QTest::newRow("last image vertex") << "last" << false;
        QTest::newRow("selection") << "selected" << false;
        QTest::newRow("circle radius") << "circle" << false;
        QTest::newRow("output group") << "out" << false;
    }
    void copyAndCompareSeeEveryVertex()
    {
        QFETCH(QString, change);
        QFETCH(bool, equal);
        std::unique_ptr<CammerSingleton> a(new CammerSingleton(0)), b(new CammerSingleton(0));
        // Every vertex slot gets a distinct point, so a change at any index is visible.
        std::vector<QPoint> pts(kMaxPolygonPoints);
        for (int k = 0; k < kMaxPolygonPoints; ++k)
            pts[size_t(k)] = QPoint(100 + k % 500, 100 + k / 500);
        a->roiNum[2] = 1;
        a->roiShape[2][0] = kShapePolygon;
        a->roiPolygon[2][0].SetPoints(kMaxPolygonPoints, pts.data());
        a->roiPolygon[2][0].setShowA(1.5f, 1.5f);
        a->roiPolygon[2][0].setImageRect();
        // Region 1 of stage 3 lies beyond any count set here, so its vertices are seen only if
        // copy and comparison cover every slot.
        a->roiPolygon[3][1].SetPoints(3, pts.data());
        // AssignFrom copies the whole store, and the equality right after sets the baseline for
        // each change.
        b->AssignFrom(*a);
        QVERIFY(*a == *b);
        RePolygon& p = b->roiPolygon[3][1];
        if (change == "zero")
            p.points[40] = QPoint(0, 0);
        else if (change == "inside")
            p.points[2] += QPoint(1, 0);
        else if (change == "past")
            p.points[7] = QPoint(1, 1);
        else if (change == "last")
            b->roiPolygon[2][0].imagePoints[kMaxPolygonPoints - 1] += QPoint(0, 1);
        else if (change == "selected")
            p.SetSelected(true);
        else if (change == "circle")
            b->roiCircle[0][0].radius = 3;
        else if (change == "out")
            b->roiOut[49] = 2;
        // Compared both ways, so neither side's region count limits which vertices are read.
        QCOMPARE(*a == *b, equal);
        QCOMPARE(*b == *a, equal);
        // Copying back must carry the change too, including the last image vertex of the full
        // polygon.
        a->AssignFrom(*b);
        QVERIFY(*a == *b);
        QCOMPARE(a->roiPolygon[2][0].imagePoints[kMaxPolygonPoints - 1], b->roiPolygon[2][0].imagePoints[kMaxPolygonPoints - 1]);
    }

    void shrinkingStageDeletesOnlyItsOldRows()
    {
        put(QStringLiteral("detect0"), QStringLiteral("5"));
        for (int j = 0; j < 5; ++j)
            put(QStringLiteral("ROI0-%1").arg(j), QStringLiteral("3 25 100 0 1 0 0 60 60 90 90"));
        TestView view(0);
        QVERIFY(view.savedStore->LoadDatafromFile(&view));
        // Stage 0 drops from five regions to two, so ROI0-2 to ROI0-4 must go and nothing else.
        view.savedStore->roiNum[0] = 2;

        // Turns on the store's debug category, whose messages are the statements it runs.
        QLoggingCategory::setFilterRules(QStringLiteral("mp.regionstore.debug=true"));
        QStringList trace;
        {
            LogCapture log;
            log.start();
            QVERIFY(view.savedStore->SaveDatatoFile());
            trace = LogCapture::texts(QString());
        }
        QLoggingCategory::setFilterRules(QString());

        QCOMPARE(trace.first(), QStringLiteral("savepoint regionsave"));
        QCOMPARE(trace.last(), QStringLiteral("release regionsave"));
        // The count reads as: the savepoint, eight stage rows, two statements for each of the two
        // kept and the three dropped regions, a lone select for each of the other 45 slots of
        // stage 0 and for the 50 of each of the seven other stages, and the release.
        QCOMPARE(trace.size(), 1 + 8 + 2 * 2 + 3 * 2 + 45 + 7 * 50 + 1);
        const QString value = QStringLiteral("3 25 100 0 1 0 0 60 60 90 90");
        QVERIFY(trace.contains(QStringLiteral("update cammer0 set value='%1' where name='ROI0-0'").arg(value)));
        QVERIFY(trace.contains(QStringLiteral("update cammer0 set value='%1' where name='ROI0-1'").arg(value)));
        QVERIFY(trace.contains(QStringLiteral("update cammer0 set value='2 0 0 0 0 0 0 0 0' where name='detect0'")));
        for (int j = 2; j < 5; ++j)
            QVERIFY(trace.contains(QStringLiteral("delete from cammer0 where name='ROI0-%1'").arg(j)));
        // Slots past the old count are only looked up, never updated or deleted.
        for (int j = 5; j < 50; ++j) {
            const QString tail = QStringLiteral("where name='ROI0-%1'").arg(j);
            for (const QString& s : trace)
                if (s.endsWith(tail))
                    QCOMPARE(s, QStringLiteral("select * from cammer0 ") + tail);
        }
        const QMap<QString, QString> rows = dump();
        QVERIFY(rows.contains("ROI0-1"));
        QVERIFY(!rows.contains("ROI0-2") && !rows.contains("ROI0-4"));
    }

    void failedSaveLeavesTableAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("statement fails half-way") << "trigger";
        QTest::newRow("read-only database") << "read-only";
        QTest::newRow("locked by another connection") << "locked";
        QTest::newRow("table missing") << "no table";
    }
    void failedSaveLeavesTableAsItWas()
    {
        QFETCH(QString, fault);
        put(QStringLiteral("detect0"), QStringLiteral("3"));
        for (int j = 0; j < 3; ++j)
            put(QStringLiteral("ROI0-%1").arg(j), QStringLiteral("3 25 100 0 1 0 0 60 60 90 90"));
        TestView view(0);
        QVERIFY(view.savedStore->LoadDatafromFile(&view));
        CammerSingleton& s = *view.savedStore;
        s.roiNum[0] = 1;              // deletes ROI0-1 and ROI0-2
        s.roiPara1[0][0] = 77;        // updates ROI0-0
        s.roiNum[2] = 1;              // inserts ROI2-0
        s.SetDefaultRegion(2, 0, 1.0f, 1.0f);
        // Snapshot of the rows before the faulting save; a save that fails must leave exactly
        // these.
        const QMap<QString, QString> before = dump();

        if (fault == "trigger") {
            // The trigger aborts only the insert of ROI2-0, so the save fails part way through the
            // statements it runs.
            exec(QStringLiteral("create trigger failing before insert on cammer0 when new.name = 'ROI2-0' "
                                "begin select raise(abort, 'disk full'); end"));
        } else if (fault == "read-only") {
            reopen(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else if (fault == "locked") {
            // A busy timeout of 0 makes the save fail at once on the other connection's exclusive
            // lock instead of waiting.
            reopen(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            locker.setDatabaseName(dbPath);
            QVERIFY(locker.open());
            QVERIFY(QSqlQuery(locker).exec(QStringLiteral("begin exclusive")));
        } else {
            // Renamed rather than dropped, so the rows can be brought back for the comparison.
            exec(QStringLiteral("alter table cammer0 rename to kept"));
        }

        {
            LogCapture log;
            log.start();
            QVERIFY(!s.SaveDatatoFile());
            QVERIFY(LogCapture::count(QStringLiteral("not saved")) > 0);
        }

        // Each fault is undone before comparing, so the dump reads the same table the save was
        // aimed at.
        if (fault == "locked") {
            QSqlDatabase locker = QSqlDatabase::database(QStringLiteral("locker"));
            QSqlQuery(locker).exec(QStringLiteral("rollback"));
            locker.close();
        } else if (fault == "no table") {
            exec(QStringLiteral("alter table kept rename to cammer0"));
        } else if (fault == "read-only") {
            reopen(QString());
        }
        QCOMPARE(dump(), before);

        // The connection is left usable and outside any transaction.
        if (fault == "trigger")
            exec(QStringLiteral("drop trigger failing"));
        // The same store, saved again with nothing changed, now lands whole.
        QVERIFY(s.SaveDatatoFile());
        QCOMPARE(row(QStringLiteral("ROI0-0")), QStringLiteral("3 77 100 0 1 0 0 60 60 90 90"));
        QVERIFY(!dump().contains(QStringLiteral("ROI0-2")));
        QVERIFY(dump().contains(QStringLiteral("ROI2-0")));
    }

    void saveJoinsTheCallersTransaction()
    {
        TestView view(0);
        QVERIFY(view.savedStore->LoadDatafromFile(&view));
        const QMap<QString, QString> before = dump();
        view.savedStore->roiNum[4] = 1;
        view.savedStore->SetDefaultRegion(4, 0, 1.0f, 1.0f);
        // The save runs inside the test's own transaction. Its rows show before the rollback and
        // vanish with it, so it neither commits nor ends the caller's transaction.
        QVERIFY(db().transaction());
        QVERIFY(view.savedStore->SaveDatatoFile());
        QVERIFY(dump().contains(QStringLiteral("ROI4-0")));
        QVERIFY(db().rollback());
        QCOMPARE(dump(), before);
    }

    void saveRecreatesAMissingStageRow()
    {
        TestView view(0);
        QVERIFY(view.savedStore->LoadDatafromFile(&view));
        // With detect3 gone, the save must insert that row rather than only update it; its extras
        // come back as zeros.
        exec(QStringLiteral("delete from cammer0 where name='detect3'"));
        view.savedStore->roiNum[3] = 1;
        view.savedStore->SetDefaultRegion(3, 0, 1.0f, 1.0f);
        QVERIFY(view.savedStore->SaveDatatoFile());
        QCOMPARE(row(QStringLiteral("detect3")), QStringLiteral("1 0 0 0 0 0 0 0 0"));
    }

    void damagedStoreIsNotSaved_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("vertices");
        // 51 regions, a negative count, or a polygon whose vertex count passes its arrays each
        // make the save refuse and log "not saved" without touching the table.
        QTest::newRow("51 regions") << 51 << 3;
        QTest::newRow("negative count") << -2 << 3;
        QTest::newRow("polygon beyond its arrays") << 1 << 9000;
    }
    void damagedStoreIsNotSaved()
    {
        QFETCH(int, count);
        QFETCH(int, vertices);
        TestView view(0);
        QVERIFY(view.savedStore->LoadDatafromFile(&view));
        const QMap<QString, QString> before = dump();
        CammerSingleton& s = *view.savedStore;
        s.roiNum[5] = count;
        s.roiShape[5][0] = kShapePolygon;
        s.roiPolygon[5][0].pointNum = vertices;
        LogCapture log;
        log.start();
        QVERIFY(!s.SaveDatatoFile());
        QVERIFY(LogCapture::count(QStringLiteral("not saved")) > 0);
        QCOMPARE(dump(), before);
    }

    void loadFailureIsTold_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("table missing") << "no table";
        QTest::newRow("connection closed") << "closed";
        QTest::newRow("stage rows cannot be created") << "read-only";
    }
    void loadFailureIsTold()
    {
        QFETCH(QString, fault);
        // Three ways the load cannot finish: no table, a closed connection, or a read-only file
        // where the missing stage rows cannot be added. Each returns false and warns once with
        // message 0.
        if (fault == "no table") {
            exec(QStringLiteral("drop table cammer0"));
        } else if (fault == "closed") {
            QSqlDatabase d = db();
            d.close();
        } else {
            put(QStringLiteral("detect0"), QStringLiteral("1"));
            put(QStringLiteral("ROI0-0"), QStringLiteral("3 25 100 0 1 0 0 60 60 90 90"));
            reopen(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        TestView view(0);
        LogCapture log;
        log.start();
        QVERIFY(!view.savedStore->LoadDatafromFile(&view));
        QCOMPARE(view.warnings, QStringList{message0()});
        // What could be read is loaded.
        QCOMPARE(view.savedStore->roiNum[0], fault == "read-only" ? 1 : 0);
    }

    void messageZeroIsTheParameterFileError()
    {
        // A build without the text table leaves its entries empty, and the check is skipped then.
        if (gaLanStr[1].isEmpty())
            QSKIP("the message table is not filled in this build");
        QCOMPARE(gaLanStr[0 * 4 + 1], QStringLiteral("Camera parameter file error!"));
    }

    void viewRepaintReachesTheWidget()
    {
        TestView view(0);
        CammerWidgetBase* base = &view;
        // The base sits at an offset inside TestView, so the call below goes through a different
        // pointer and must still reach the override through the virtual update.
        QVERIFY(static_cast<void*>(base) != static_cast<void*>(&view));
        base->update();
        QCOMPARE(view.repaints, 1);
    }
};

QTEST_MAIN(TstRegionStore)
#include "tst_regionstore.moc"
