// Alignment and positioning on the running panel, judged by the bytes on the
// serial line: a stage whose frame cannot be positioned is NG and releases
// nothing, even when its regions alone would pass; a frame the feature
// alignment cannot place is judged as it came, as with the alignment off.
#include "panelrun.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// A featureless grey picture: nothing to align on, nothing to find.
const QString kCamera = PanelRun::camera() + ",source=solid:128:128:128";

// Turns the mould stage's regions of camera 1 into black-area regions that
// pass on any frame without black pixels (band 0..0, up to 100000 pixels),
// keeping their shape, place and output group.
bool makeRegionsPass(const QString& work)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-regions");
        db.setDatabaseName(work + "/PARAM.db");
        ok = db.open();
        QSqlQuery q(db);
        QStringList names, values;
        ok = ok && q.exec("SELECT name, value FROM cammer0 WHERE name LIKE 'ROI1-%'");
        while (ok && q.next()) {
            QStringList fields = q.value(1).toString().split(' ', Qt::SkipEmptyParts);
            if (fields.size() < 6)
                return false;
            fields[0] = "1";      // kernel
            fields[1] = "0";      // band 0..0
            fields[2] = "100000"; // largest area
            fields[3] = "4";      // black area
            names << q.value(0).toString();
            values << fields.join(' ') + ' ';
        }
        ok = ok && !names.isEmpty();
        for (int i = 0; ok && i < names.size(); ++i) {
            q.prepare("UPDATE cammer0 SET value = ? WHERE name = ?");
            q.addBindValue(values[i]);
            q.addBindValue(names[i]);
            ok = q.exec();
        }
    }
    QSqlDatabase::removeDatabase("e2e-regions");
    return ok;
}

} // namespace

class TstE2EAlignment : public QObject {
    Q_OBJECT

private slots:
    void unalignedFrameHoldsTheMould_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("why"); // empty: the stage is OK
        QTest::newRow("alignment refused: the regions decide") << "isHomography=1" << "";
        QTest::newRow("positioning pattern not found") << "positionMode=0" << "positioning pattern not found";
        QTest::newRow("neither: the regions decide") << "positionMode=-1" << "";
    }
    void unalignedFrameHoldsTheMould()
    {
        QFETCH(QString, setting);
        QFETCH(QString, why);
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {"isProductDetect=0", "D1=5", "reCheckNum=0", setting})),
                 qPrintable(run.error));
        QVERIFY(makeRegionsPass(run.work));
        QVERIFY2(run.start(kCamera, PanelWords::rest), qPrintable(run.error));
        const double t0 = run.input("set 0");
        QVERIFY(t0 >= 0);
        // The cycle start: the clamp held before anything is judged.
        const double hold = run.waitWord(PanelWords::rest | PanelWords::clamp, t0, 10000);
        QVERIFY2(hold >= 0, qPrintable(run.log().right(3000)));
        // Until the panel has read the input it may send the rest word again
        // (to a board whose echo of it is late), and nothing else.
        for (int word : run.words(t0, hold))
            QCOMPARE(word, PanelWords::rest);
        if (why.isEmpty()) {
            QVERIFY2(run.waitWord(PanelWords::rest, hold, 10000) >= 0, qPrintable(run.log().right(3000)));
            for (int word : run.words(t0))
                QCOMPARE(word & PanelWords::alarm, 0);
            return;
        }
        const double ng = run.waitWord(PanelWords::rest | PanelWords::clamp | PanelWords::alarm, hold, 10000);
        QVERIFY2(ng >= 0, qPrintable(run.log().right(3000)));
        QTRY_VERIFY_WITH_TIMEOUT(run.records().contains("Camera 1 Alarm"), 10000);
        QVERIFY(run.records().contains("REG RUN ERROR = 0, 1, -10"));
        QVERIFY2(run.log().contains("Camera 1, stage 2: " + why), qPrintable(run.log().right(3000)));
        // Nothing released from the cycle start on.
        bool held = true;
        for (int word : run.words(hold))
            held = held && (word & PanelWords::clamp);
        QVERIFY2(held, qPrintable(run.timeline(t0 - 2000) + "\n" + run.log().right(6000)));
    }
};

QTEST_MAIN(TstE2EAlignment)
#include "tst_e2ealignment.moc"
