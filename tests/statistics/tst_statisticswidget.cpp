/*
 * Drives the statistics window through Qt Test, building a new ResStatisticsParam and
 * StatisticsWidget in init and deleting both in cleanup, so no counts carry from one test to the
 * next. Verdicts go in through stats->Add and are read back from the page labels, the day list and
 * the exported sheet. Archived days are made by copying a template database and rewriting one row.
 * The USB disk is a fake platform root (proc/mounts and mnt, found through MOULDPANEL_ROOT) plus a
 * blkid script placed first on PATH. Modal questions are answered in order by answerModals, which
 * also collects their texts.
 */
#include "modalanswers.h"
#include "camerastatisticswidget.h"
#include "camereatabwidget.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "histogram.h"
#include "messagetable.h"
#include "process.h"
#include "resstatisticsparam.h"
#include "statisticsfixture.h"
#include "statisticswidget.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QLabel>
#include <QListWidget>

using namespace StatisticsFixture;
using panel::answerModals;

namespace {

// An archived day with `ok` OK and `ng` NG verdicts of camera 0, stage 0, hour 9.
void archive(const QString& day, int ok, int ng)
{
    // QFile::copy will not overwrite an existing file, so each day can be archived only once per
    // folder; the path is relative to the current directory.
    const QString path = "ResStatistics/" + day + ".db";
    QVERIFY(QFile::copy("ResStatisticsNULL.db", path));
    {
        // The handle and query live in this inner scope so they are gone before removeDatabase
        // below; removing a connection still in use makes Qt warn.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "archiveWrite");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // Twenty-four hourly counts, all zero except hour 9; archive("2024-05-01", 4, 1) gives 4
        // OK and 1 NG, so that day totals 5 with 20% NG, as dayList checks.
        QList<int> okHours = QVector<int>(24, 0).toList(), ngHours = okHours;
        okHours[9] = ok;
        ngHours[9] = ng;
        QSqlQuery q(db);
        // Only the row C0_D0 is rewritten: value1 takes the OK hours and value2 the NG hours, in
        // the text form formatHours produces.
        QVERIFY(q.exec(QString("update resstatistics set value1='%1', value2='%2' where name='C0_D0'")
                           .arg(ResStatisticsParam::formatHours(okHours), ResStatisticsParam::formatHours(ngHours))));
    }
    QSqlDatabase::removeDatabase("archiveWrite");
}

// Written to the shims folder under the name blkid; it lists two partitions, and diskPresent
// mounts the vfat one, /dev/sdb1, under the fake root.
const char* const kBlkidShim = "#!/bin/bash\necho '/dev/sda1: TYPE=\"ext4\"'\necho '/dev/sdb1: TYPE=\"vfat\"'\n";

} // namespace

// The statistics window: its tabs, its day list, the page values and the
// export to a USB disk.
class TstStatisticsWidget : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QTemporaryDir root; // the platform root: "/mnt", "/proc/mounts"
    // Put at the front of PATH in initTestCase, so the blkid written here is run rather than the
    // system one.
    QTemporaryDir shims;
    // Created in init, published as gpResStatisticsParam and deleted in cleanup.
    ResStatisticsParam* stats = nullptr;
    StatisticsWidget* window = nullptr;

    // Clears StatisticsWidget::instance between the delete and the new construction, so the static
    // pointer is not left pointing at the deleted window.
    void makeWindow()
    {
        delete window;
        StatisticsWidget::instance = nullptr;
        window = new StatisticsWidget;
    }
    // Camera tab 0 is the all-cameras tab and 1 is camera 1; within each, stage tab 0 is "All
    // detect" and the stage pages follow.
    CameraStatisticsWidget* page(int cameraTab, int stageTab)
    {
        return window->cameraTabs[cameraTab]->stagePages[stageTab];
    }
    // The camera tab is chosen first because the stage index is taken inside that camera's own tab
    // widget.
    void showPage(int cameraTab, int stageTab)
    {
        window->cameraTabWidget->setCurrentIndex(cameraTab);
        window->cameraTabs[cameraTab]->setCurrentIndex(stageTab);
    }
    // With no disk the mounts file is missing and blkid prints nothing; with a disk, /dev/sdb1 is
    // mounted as vfat on the fake root's mnt folder.
    void diskPresent(bool present)
    {
        QFile::remove(root.filePath("proc/mounts"));
        if (present)
            writeFile(root.filePath("proc/mounts"), "/dev/sdb1 " + root.filePath("mnt").toLocal8Bit() + " vfat rw 0 0\n");
        writeFile(shims.filePath("blkid"), present ? kBlkidShim : "#!/bin/bash\n");
    }

private slots:
    // Runs once for all tests: shared globals, the two dialog boxes, the fake clock, the fake root
    // and the blkid script on PATH.
    void initTestCase()
    {
        screenGlobals();
        gpChooseBox = new ChooseBox(nullptr, 750, 370);
        gpWarnBox = new WarnBox;
        useFakeClock();
        QVERIFY(QDir().mkpath(root.filePath("proc")) && QDir().mkpath(root.filePath("mnt")));
        qputenv("MOULDPANEL_ROOT", root.path().toLocal8Bit());
        writeFile(shims.filePath("blkid"), kBlkidShim);
        // Without the owner execute bit the script could not be run from PATH.
        QFile::setPermissions(shims.filePath("blkid"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", shims.path().toLocal8Bit() + ":" + qgetenv("PATH"));
    }

    // One camera with two stages in standard mode; the clock stands at 2024-05-03 10:00, so that
    // date is the live day in the list.
    void init()
    {
        numCamera = 1;
        gDNum = 2;
        gpWPara->machineMode = MachineMode::Standard;
        QVERIFY(freshFolder(dir));
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(10, 0));
        stats = new ResStatisticsParam;
        gpResStatisticsParam = stats;
        makeWindow();
    }

    // Queued modal answers are dropped first so none is left over for the next test.
    void cleanup()
    {
        panel::dropModalAnswers();
        delete window;
        window = nullptr;
        StatisticsWidget::instance = nullptr;
        delete stats;
        stats = nullptr;
        gpResStatisticsParam = nullptr;
    }

    // Mode 0 is standard, 1 two-colour and 5 any other mode; stages sets gDNum, the number of
    // stage tabs after "All detect".
    void tabTitles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("stages");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("standard") << 0 << 2 << QStringList{"All detect", "Prod", "Mold"};
        QTest::newRow("two-colour")
            << 1 << 4 << QStringList{"All detect", "Left prod", "Left mold", "Right prod", "Right mold"};
        QTest::newRow("other") << 5 << 4 << QStringList{"All detect", "1st", "2nd", "3rd", "4th"};
        QTest::newRow("standard, Chinese") << 0 << 2 << QStringList{"所有检测", "成品", "模腔"};
        QTest::newRow("two-colour, Chinese")
            << 1 << 4 << QStringList{"所有检测", "左成品", "左模腔", "右成品", "右模腔"};
    }
    void tabTitles()
    {
        QFETCH(int, mode);
        QFETCH(int, stages);
        QFETCH(QStringList, titles);
        gpWPara->machineMode = mode;
        gDNum = stages;
        // The data tag picks the language, 0 for Chinese and 1 for English; it is restored right
        // after building because the titles are fixed when the window is made.
        const bool chinese = QString(QTest::currentDataTag()).endsWith("Chinese");
        gLan = chinese ? 0 : 1;
        makeWindow();
        gLan = 1;
        // With one camera there are two camera tabs, the all-cameras tab and camera 1, and each
        // shows the same stage titles.
        QCOMPARE(window->cameraTabWidget->count(), 2);
        QCOMPARE(window->cameraTabWidget->tabText(0), QString(chinese ? "所有相机" : "All Camera"));
        QCOMPARE(window->cameraTabWidget->tabText(1), QString(chinese ? "1号相机" : "Camera 1"));
        for (int c = 0; c < 2; ++c) {
            QStringList shown;
            for (int i = 0; i < window->cameraTabs[c]->count(); ++i)
                shown << window->cameraTabs[c]->tabText(i);
            QCOMPARE(shown, titles);
        }
        QCOMPARE(window->geometry(), QRect(0, 0, 1920, 1080));
    }

    // At most two decimals with trailing zeros dropped: 1 of 3 is 33.333… shown as "33.33%", 1 of
    // 8 is "12.5%"; a total of zero shows "0%".
    void ngRate_data()
    {
        QTest::addColumn<int>("ng");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 of 3") << 1 << 3 << "33.33%";
        QTest::newRow("1 of 8") << 1 << 8 << "12.5%";
        QTest::newRow("5 of 5") << 5 << 5 << "100%";
        QTest::newRow("0 of 5") << 0 << 5 << "0%";
        QTest::newRow("empty day") << 0 << 0 << "0%";
    }
    void ngRate()
    {
        QFETCH(int, ng);
        QFETCH(int, total);
        QFETCH(QString, text);
        QCOMPARE(CameraStatisticsWidget::ngRate(ng, total), text);
    }

    // A verdict appears at once on the page of the current day, on the
    // camera's page and on the all-cameras page.
    void verdictShowsAtOnce()
    {
        window->show();
        showPage(1, 1);
        // Arguments are hour, OK flag, camera and stage: two OK at hour 10 count as day, one NG at
        // hour 21 as night, so total 3, NG 1 and 1/3 = 33.33%.
        stats->Add(10, true, 0, 0);
        stats->Add(10, true, 0, 0);
        stats->Add(21, false, 0, 0);
        QCOMPARE(page(1, 1)->totalLabel->text(), QString("3"));
        QCOMPARE(page(1, 1)->totalNgLabel->text(), QString("1"));
        QCOMPARE(page(1, 1)->ngRateLabel->text(), QString("33.33%"));
        QCOMPARE(page(1, 1)->dayOkLabel->text(), QString("2"));
        QCOMPARE(page(1, 1)->nightNgLabel->text(), QString("1"));
        showPage(0, 0);
        QCOMPARE(page(0, 0)->totalLabel->text(), QString("3"));
        // The busiest hour, 10, holds two verdicts.
        QCOMPARE(page(0, 0)->dayHistogram->largest(), 2);
        // The stage that saw nothing.
        showPage(1, 2);
        // Stage tab 2 is the second stage, which got no verdicts: zero total and "0%" rather than
        // a division by zero.
        QCOMPARE(page(1, 2)->totalLabel->text(), QString("0"));
        QCOMPARE(page(1, 2)->ngRateLabel->text(), QString("0%"));
    }

    void dayList()
    {
        archive("2024-05-01", 4, 1);
        archive("2024-05-02", 7, 0);
        stats->Add(10, true, 0, 0);
        window->show();
        QStringList rows;
        for (int i = 0; i < window->dayList->count(); ++i)
            rows << window->dayList->item(i)->text();
        // Newest first: the live day from the clock, then the archives, with the live day
        // selected.
        QCOMPARE(rows, (QStringList{"2024-05-03", "2024-05-02", "2024-05-01"}));
        QCOMPARE(window->dayList->currentRow(), 0);

        showPage(1, 1);
        window->dayList->setCurrentRow(2);
        // The test emits itemClicked itself after setCurrentRow, as a click would.
        emit window->dayList->itemClicked(window->dayList->item(2));
        // The 2024-05-01 archive holds 4 OK and 1 NG: total 5, 1/5 = 20%.
        QCOMPARE(page(1, 1)->totalLabel->text(), QString("5"));
        QCOMPARE(page(1, 1)->ngRateLabel->text(), QString("20%"));
        // A verdict while an archived day is shown leaves that page alone.
        stats->Add(11, false, 0, 0);
        QCOMPARE(page(1, 1)->totalLabel->text(), QString("5"));
        window->dayList->setCurrentRow(0);
        emit window->dayList->itemClicked(window->dayList->item(0));
        // Back on the live day both verdicts show, including the NG added while the archive was on
        // screen.
        QCOMPARE(page(1, 1)->totalLabel->text(), QString("2"));

        // A new statistics day rebuilds the list and shows the new day.
        window->dayList->setCurrentRow(1);
        // The clock crosses into 2024-05-04; the next verdict starts that day, which goes to the
        // top of the list and is selected although row 1 was current.
        fakeNow() = QDateTime(QDate(2024, 5, 4), QTime(8, 0, 1));
        stats->Add(8, true, 0, 0);
        QCOMPARE(window->dayList->item(0)->text(), QString("2024-05-04"));
        QCOMPARE(window->dayList->item(1)->text(), QString("2024-05-03"));
        QCOMPARE(window->dayList->currentRow(), 0);
        QCOMPARE(page(1, 1)->totalLabel->text(), QString("1"));
    }

    void exportDeclined()
    {
        window->show();
        QStringList texts;
        // Answering no to the first question ends the export after one dialog and the window stays
        // open.
        answerModals({false}, &texts);
        QTest::mouseClick(window->exportButton, Qt::LeftButton);
        QCOMPARE(texts, QStringList{"Whether to export data?"});
        QVERIFY(window->isVisible());
    }

    void exportWithoutDiskDeclined()
    {
        diskPresent(false);
        window->show();
        QStringList texts;
        // Yes to export, then the missing-disk message appears twice: after the first yes it is
        // asked again, and the no that follows ends the export with the window hidden.
        answerModals({true, true, false}, &texts);
        QTest::mouseClick(window->exportButton, Qt::LeftButton);
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts[1].contains("There is not U disk"));
        QCOMPARE(texts[2], texts[1]);
        QVERIFY(!window->isVisible());
    }

    void exportWritesTheSheet()
    {
        diskPresent(true);
        // Old sheets are removed so the file read below can only come from this export.
        for (const QString& f : QDir(root.filePath("mnt")).entryList(QDir::Files))
            QFile::remove(root.filePath("mnt/" + f));
        // Camera 0, stage 1 at hour 9, one OK and one NG; stage 1 appears as the "Camera 1 Mold"
        // rows of the sheet.
        stats->Add(9, true, 0, 1);
        stats->Add(9, false, 0, 1);
        window->show();
        // Set after the window is shown; the file name is built from this time,
        // 2024-05-03_10.20.30.
        fakeNow() = QDateTime(QDate(2024, 5, 3), QTime(10, 20, 30));
        QStringList texts;
        answerModals({true, true}, &texts);
        QTest::mouseClick(window->exportButton, Qt::LeftButton);
        QCOMPARE(texts, (QStringList{"Whether to export data?", "Successfully export the data"}));
        QVERIFY(window->isVisible());
        const QByteArray sheet = readFile(root.filePath("mnt/2024-05-03_10.20.30.xls"));
        // The file equals exportSheet(), so the sheet layout can be checked through that method.
        QCOMPARE(sheet, window->exportSheet());
        const QList<QByteArray> lines = sheet.split('\n');
        QVERIFY(lines[0].startsWith("Total\t2024-05-03"));
        bool found = false;
        for (const QByteArray& l : lines)
            if (l.startsWith("Camera 1 Mold\tNG\t")) {
                // Each row is a label, OK or NG, then one field per hour, so hour 9 is field 2 + 9
                // = 11; value returns an empty array if the field is missing.
                QCOMPARE(l.trimmed().split('\t').value(2 + 9), QByteArray("1"));
                found = true;
            }
        QVERIFY(found);
        // After writing, the command log holds an umount of the mount point.
        QVERIFY(readFile(PanelProcess::commandLogPath()).contains("umount " + root.filePath("mnt").toLocal8Bit()));
    }

    // The sheet cannot be written on the disk: the operator is told so.
    void exportFailureIsReported()
    {
        diskPresent(true);
        // Without the mnt folder the sheet cannot be written; it is created again after the click
        // so later tests find it.
        QVERIFY(QDir(root.filePath("mnt")).removeRecursively());
        window->show();
        QStringList texts;
        answerModals({true, true}, &texts);
        // Declares the expected warning so it is not reported as unexpected output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("statistics export: could not write"));
        QTest::mouseClick(window->exportButton, Qt::LeftButton);
        QVERIFY(QDir().mkpath(root.filePath("mnt")));
        QCOMPARE(texts, (QStringList{"Whether to export data?", "Failed to export the data"}));
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(TstStatisticsWidget)
#include "tst_statisticswidget.moc"
