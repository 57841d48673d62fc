/*
 * Tests the temperature statistics page against a copy of the template PARAM.db, opened under the
 * parameter connection name the page itself uses. Every channel's limits are set once in
 * initTestCase, as 300 and 400 tenths of a degree, and each test builds a fresh page that reads
 * them. The tests check the page's boxes, the verdict, the minimum and maximum, and the system11
 * row that hiding the page writes back.
 */
#include "edittempbox.h"
#include "paramdatabases.h"
#include "statisticsfixture.h"
#include "temperaturestatisticswidget.h"

#include <QApplication>
#include <QLabel>

using namespace StatisticsFixture;

// The temperature limits page: values shown in tenths, the range verdict,
// and the limits stored on every hide.
class TstTemperatureLimits : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static QString system11()
    {
        QSqlQuery q(QSqlDatabase::database(ParamDatabases::kParamConnection, false));
        // Gives an empty string when the query fails or there is no system11 row, so a later split
        // yields no values.
        return q.exec("select value from sysparam where name='system11'") && q.next() ? q.value(0).toString() : QString();
    }

private slots:
    void initTestCase()
    {
        screenGlobals();
        QVERIFY(freshFolder(dir));
        QVERIFY(QFile::copy(QStringLiteral(MP_BINARY_DIR "/workdir-template/PARAM.db"), "PARAM.db"));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", ParamDatabases::kParamConnection);
        db.setDatabaseName("PARAM.db");
        QVERIFY(db.open());
        // In tenths, all eight channels accept 30.0 to 40.0 degrees, and the judge rows are chosen
        // around these two bounds.
        for (int k = 0; k < 8; ++k) {
            gpWPara->tempLimitLow[k] = 300;
            gpWPara->tempLimitHigh[k] = 400;
        }
    }

    void layoutAndTenths()
    {
        TemperatureStatisticsWidget page;
        QCOMPARE(page.tempBoxes[0]->getMinValue(), 300);
        QCOMPARE(page.tempBoxes[7]->getMaxValue(), 400);
        // 35.57 is stored as 355: the tenths are cut off, not rounded, so the label shows 35.5 and
        // never 35.6.
        page.updateTemp({35.57f, 30, 31, 32, 33, 34, 35, 36});
        QCOMPARE(page.tempBoxes[0]->value(), 355);
        QVERIFY(page.tempBoxes[0]->valueLabel()->text().contains("35.5"));
        QVERIFY(!page.tempBoxes[0]->valueLabel()->text().contains("35.6"));
    }

    void judge_data()
    {
        QTest::addColumn<float>("t5");
        QTest::addColumn<bool>("outside");
        // Both limits count as inside: 30.0 and 40.0 give no verdict, while 29.9 and 40.1 do.
        QTest::newRow("inside") << 35.0f << false;
        QTest::newRow("on the lower limit") << 30.0f << false;
        QTest::newRow("on the upper limit") << 40.0f << false;
        QTest::newRow("below") << 29.9f << true;
        QTest::newRow("above") << 40.1f << true;
    }
    void judge()
    {
        QFETCH(float, t5);
        QFETCH(bool, outside);
        TemperatureStatisticsWidget page;
        page.updateTemp({35, 35, 35, 35, 35, t5, 35, 35});
        QCOMPARE(page.judgeTemperature(), outside);
    }

    // All eight temperatures count, below zero too.
    void minAndMax()
    {
        TemperatureStatisticsWidget page;
        page.clacTemp({-5, -3, -9, -4, -6, -7, -8, -2.5f});
        QCOMPARE(page.minTemp, -9.0f);
        QCOMPARE(page.maxTemp, -2.5f);
        page.clacTemp({1, 2, 3, 4, 5, 6, 7, 99});
        QCOMPARE(page.maxTemp, 99.0f);
    }

    // Hiding stores the limits, changed or not.
    void hideStores()
    {
        TemperatureStatisticsWidget page;
        page.show();
        // The row is spoiled first, so only a rewrite on hide can restore the expected values.
        QSqlQuery(QSqlDatabase::database(ParamDatabases::kParamConnection, false))
            .exec("update sysparam set value='garbage' where name='system11'");
        page.tempBoxes[2]->setMaxValue(450);
        page.hide();
        QCOMPARE(gpWPara->tempLimitHigh[2], 450);
        const QStringList values = system11().split(' ', Qt::SkipEmptyParts);
        QVERIFY(values.size() >= 16); // the limits come first in the row
        QCOMPARE(values[0], QString("300"));
        // The eight low limits come first, then the eight high ones, so channel 2's high limit
        // sits at index 8 + 2.
        QCOMPARE(values[8 + 2], QString("450"));
        QSqlQuery(QSqlDatabase::database(ParamDatabases::kParamConnection, false))
            .exec("update sysparam set value='garbage' where name='system11'");
        // A show and hide with no edits must still write the same 16 limits over the spoiled row.
        page.show();
        page.hide();
        QCOMPARE(system11().split(' ', Qt::SkipEmptyParts).mid(0, 16), values.mid(0, 16));
    }
};

QTEST_MAIN(TstTemperatureLimits)
#include "tst_temperaturelimits.moc"
