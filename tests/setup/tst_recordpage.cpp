// The records page: the list of days, the chosen day's rows newest first
// under their headers, no edits reaching a file, today's new records, and an
// archive that cannot be read.
#include "paramscreenfixture.h"
#include "setupfiles.h"
#include "panelstyle.h"
#include "colorbutton.h"
#include "recordpage.h"
#include "shots.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QHeaderView>
#include <QListWidget>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtTest>

using namespace panel;

// Each test starts a fresh screen with two day archives on disk, opens the records page through
// its button, and reads the day list and the table model back as strings; `r` is set anew in
// `init()`.
class TstRecordPage : public QObject, public ParamScreenFixture {
    Q_OBJECT
    RecordPage* r = nullptr;

    // Writes one SQLite file per day under RECORD with one row per time, in the order given, so
    // that the sort the page applies is visible: the 2024-01-03 times go in as 07.15.00, 12.00.00,
    // 10.05.30.
    static void archive(const QString& day, const QStringList& times)
    {
        QDir().mkpath("RECORD");
        {
            // The inner block destroys the database handle and the query before `removeDatabase`
            // below; removing a connection that is still referenced makes Qt warn. The same
            // connection name is reused on every call.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "archivefixture");
            db.setDatabaseName("RECORD/" + day + ".db");
            // A failing QVERIFY here returns from this helper only, not from the calling test.
            QVERIFY(db.open());
            QSqlQuery q(db);
            q.exec("CREATE TABLE RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)");
            for (const QString& t : times)
                q.exec(QString("INSERT INTO RECORD VALUES('%1','Primary','did %2 on %3')").arg(t, t, day));
            db.close();
        }
        QSqlDatabase::removeDatabase("archivefixture");
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened yields an empty array, so a missing file compares equal to
        // an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList days() const
    {
        QStringList out;
        for (int i = 0; i < r->recordList->count(); ++i)
            out << r->recordList->item(i)->text();
        return out;
    }
    QStringList column(int c) const
    {
        QStringList out;
        QAbstractItemModel* m = r->recordTable->model();
        // With no model yet the loop does not run and the result is empty.
        for (int i = 0; m && i < m->rowCount(); ++i)
            out << m->index(i, c).data().toString();
        return out;
    }
    void openRecords()
    {
        // The records button is reached from the advanced screen. Once the page (index 5) is
        // shown, the button itself is hidden.
        openAdvanced();
        QVERIFY(r->BtnToRecord->isVisible());
        QTest::mouseClick(r->BtnToRecord, Qt::LeftButton);
        QCOMPARE(s->curPage, 5);
        QVERIFY(r->recordList->isVisible());
        QVERIFY(r->recordTable->isVisible());
        QVERIFY(!r->BtnToRecord->isVisible());
    }
    void click(int row)
    {
        // Clicks the centre of the item's rectangle in viewport coordinates, as a user would, so
        // the page reacts through its own click handling rather than a set current row.
        QListWidgetItem* item = r->recordList->item(row);
        const QRect at = r->recordList->visualItemRect(item);
        QTest::mouseClick(r->recordList->viewport(), Qt::LeftButton, {}, at.center());
    }

private slots:
    void initTestCase()
    {
        initProcess();
        // Language 1 gives the English texts that the checks below compare.
        gLan = 1;
    }
    void init()
    {
        start(2);
        // The archives are written after `start`, so they exist before the page builds its list on
        // opening.
        archive("2024-01-02", {"08.00.00", "09.30.00"});
        archive("2024-01-03", {"07.15.00", "12.00.00", "10.05.30"});
        r = s->recordPage;
    }
    void cleanup() { stop(); }

    void todayThenArchivesNewestFirst()
    {
        openRecords();
        // Today heads the list although no file was written for it here; the archives follow
        // newest first.
        QCOMPARE(days(), QStringList({QDate::currentDate().toString("yyyy-MM-dd"), "2024-01-03", "2024-01-02"}));
        QCOMPARE(r->recordList->currentRow(), 0);
        // Pressed again on the page, nothing changes.
        r->SlotToRecord();
        QCOMPARE(days().size(), 3);
    }

    void archiveRowsNewestFirstUnderTheHeaders()
    {
        openRecords();
        click(1);
        // Row 1 is 2024-01-03. Its times come out in descending order, not insertion order; the
        // zero-padded times sort the same as text.
        QCOMPARE(column(0), QStringList({"12.00.00", "10.05.30", "07.15.00"}));
        QCOMPARE(column(2).first(), QString("did 12.00.00 on 2024-01-03"));
        QAbstractItemModel* m = r->recordTable->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), PanelStyle::message(Msg::Time));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), PanelStyle::message(Msg::User));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), PanelStyle::message(Msg::OperationContent));
        QVERIFY(r->recordTable->verticalHeader()->isHidden());
        QCOMPARE(r->recordTable->columnWidth(2), 1330);
    }

    void nothingCanBeEdited()
    {
        openRecords();
        click(1);
        // The file's bytes are taken before any edit attempt and compared at the end.
        const QByteArray before = bytes("RECORD/2024-01-03.db");
        QCOMPARE(r->recordTable->editTriggers(), QAbstractItemView::NoEditTriggers);
        const QModelIndex cell = r->recordTable->model()->index(0, 2);
        QTest::mouseDClick(r->recordTable->viewport(), Qt::LeftButton, {}, r->recordTable->visualRect(cell).center());
        // Writes through the model directly, bypassing the view's edit triggers.
        r->model()->setData(cell, "changed");
        r->model()->submitAll(); // the archive is open read-only
        // Switching to another day and back reloads 2024-01-03, so the check below sees what the
        // page reads back, not the value set on the model.
        click(2);
        click(1);
        QCOMPARE(column(2).first(), QString("did 12.00.00 on 2024-01-03"));
        QCOMPARE(bytes("RECORD/2024-01-03.db"), before);
    }

    // The serial-number records are stored in one wording and read in the
    // panel's language; other records as they are stored.
    void serialNumberRecordsInTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zh-CN") << 0 << QString::fromUtf8("保存序列号 1: SN-A");
        QTest::newRow("en") << 1 << QString("Save SN 1: SN-A");
        QTest::newRow("zh-TW") << 2 << QString::fromUtf8("儲存序號 1: SN-A");
        QTest::newRow("ja") << 3 << QString::fromUtf8("シリアル番号保存 1: SN-A");
    }
    void serialNumberRecordsInTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, shown);
        // The record is added to today's records, which is row 0 of the list.
        w->InsertRecord("Save SN 1: SN-A");
        openRecords();
        click(0);
        // The language changes after the table is filled; the delegate's `displayText` is called
        // afterwards, with no reload.
        gLan = language;
        QAbstractItemDelegate* d = r->recordTable->itemDelegateForColumn(2);
        auto* styled = qobject_cast<QStyledItemDelegate*>(d);
        QVERIFY(styled);
        // Stored as ever.
        const QModelIndexList found = r->recordTable->model()->match(r->recordTable->model()->index(0, 2),
                                                                     Qt::DisplayRole, "Save SN 1: SN-A", 1,
                                                                     Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        const QModelIndex cell = found.first();
        QCOMPARE(styled->displayText(cell.data(), QLocale()), shown);
        // Text that is not a serial-number record passes through unchanged.
        QCOMPARE(styled->displayText(QString("did 12.00.00"), QLocale()), QString("did 12.00.00"));
        r->recordTable->viewport()->update();
        panel::saveShot(r->recordTable, QString("records-lan%1").arg(language));
        // Puts back English, the language the other tests compare.
        gLan = 1;
    }

    void todayShowsRecordsAddedMeanwhile()
    {
        openRecords();
        click(1);
        w->InsertRecord("added while the page was open");
        // Going back to today reads it again, so the record inserted while another day was shown
        // now appears.
        click(0);
        QVERIFY(column(2).contains("added while the page was open"));
    }

    void unreadableArchiveGivesAnEmptyTable()
    {
        // A file with the archive's name and extension whose content is plain text.
        QFile bad("RECORD/2024-01-04.db");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("no database at all");
        bad.close();
        openRecords();
        // 2024-01-04 is the newest archive, so it sits right after today.
        QCOMPARE(days().at(1), QString("2024-01-04"));
        click(1);
        QCOMPARE(column(0), QStringList());
        QVERIFY(!gpWarnBox->isVisible());
        // Opening the bad file writes nothing to it.
        QCOMPARE(bytes("RECORD/2024-01-04.db"), QByteArray("no database at all"));
        // A day removed since the list was filled is not made again.
        QFile::remove("RECORD/2024-01-02.db");
        // The list was filled before the removal, so row 3 is still 2024-01-02 (today, 04, 03,
        // 02).
        click(3);
        QCOMPARE(column(0), QStringList());
        // Opening the removed day leaves no new file behind.
        QVERIFY(!QFileInfo::exists("RECORD/2024-01-02.db"));
    }
};

QTEST_MAIN(TstRecordPage)
#include "tst_recordpage.moc"
