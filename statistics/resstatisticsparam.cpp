/*
 * Keeps the OK and NG verdict counts of the current statistics day per camera, stage and clock
 * hour, and stores them through a DatabaseWriter into the SQLite live file. Records nest: a
 * CountAllCamera is also the all-cameras CountCamera, and each CountCamera is also its all-stages
 * CountDetect, so index 8 picks the enclosing record. Add checks the day, raises one hour in
 * liveCount and hands a copy of liveCount to the writer. The day change queues the file rotation
 * on the same writer, so it lands between the two days' counts. shownCount is what the statistics
 * page reads: a copy of liveCount or an archived day, with its sums rebuilt by clcCount.
 */
#include "resstatisticsparam.h"

#include "databasearchive.h"
#include "databasecheck.h"
#include "main.h"
#include "panelclock.h"
#include "safesave.h"
#include "statisticswidget.h"
#include "warnbox.h"
#include "panelstyle.h"
#include "writedelaywatch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

// StatisticsWidget checks it for null before every use.
ResStatisticsParam* gpResStatisticsParam = nullptr;
// False unless set: each save then waits for the writer's attempt and reports its result.
bool ResStatisticsParam::writeBehind = false;

namespace {

const char* const kConnection = "dbResStatistics";
const char* const kLiveFile = "ResStatistics.db";
const char* const kTemplateFile = "ResStatisticsNULL.db";
const char* const kTimeFile = "restime.txt";
const char* const kArchiveFolder = "./ResStatistics";
constexpr qint64 kDaySeconds = 86400;
// A clock set back by at most this much (a time sync, a small correction)
// keeps the statistics day instead of ending it.
constexpr qint64 kSetBackTolerance = 3600;
// How long a write waits for another program's lock on the file before the
// writer gives the attempt up and tries again later.
constexpr int kBusyWaitMs = 50;
// The key of a whole state of the counts: a newer one replaces the older.
constexpr int kCountsKey = 1;

// Makes SQLite wait up to kBusyWaitMs for another connection's lock instead of failing at once;
// the setting is per connection, so both resDb and the writer's connection set it.
void shortBusyWait(const QSqlDatabase& db)
{
    QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyWaitMs));
}

// 0-7 are single cameras, 8 is the all-cameras record.
bool validCamera(int c)
{
    return c >= 0 && c <= 8;
}

// The record that a camera and stage index name (8: all), or null.
CountDetect* record(CountAllCamera& all, int camera, int stage)
{
    // Index 8 selects the enclosing record through the base class: camera 8 is `all` seen as a
    // CountCamera, stage 8 is that camera seen as a CountDetect. For example camera 8, stage 8
    // gives the day's overall record, and camera 2, stage 8 gives the record of all of camera 2's
    // stages.
    if (!validCamera(camera) || stage < 0 || stage > 8)
        return nullptr;
    CountCamera& cam = camera == 8 ? static_cast<CountCamera&>(all) : all.cameraCounts[camera];
    return stage == 8 ? static_cast<CountDetect*>(&cam) : &cam.detectCounts[stage];
}

const CountDetect* record(const CountAllCamera& all, int camera, int stage)
{
    // Shares the bounds check and index rules of the non-const overload.
    return record(const_cast<CountAllCamera&>(all), camera, stage);
}

QString archiveFolder()
{
    return QDir(kArchiveFolder).absolutePath();
}

} // namespace

ResStatisticsParam::ResStatisticsParam()
{
    // Both sets start as 24 zero hours for 8 cameras by 8 stages, so every index 0-8 is valid
    // before anything is loaded.
    initStuCountAllCamera(shownCount);
    initStuCountAllCamera(liveCount);
    // A connection of this name that already exists is reused without being opened here; opening
    // happens in openDatabase.
    resDb = QSqlDatabase::contains(kConnection) ? QSqlDatabase::database(kConnection, false)
                                                : QSqlDatabase::addDatabase("QSQLITE", kConnection);
    resDb.setDatabaseName(kLiveFile);
    // The writer gets the file name and a preparation step for its own connection: the short busy
    // wait first, then CountMark::prepare, whose result is returned.
    writer = std::make_unique<DatabaseWriter>(
        QString::fromLatin1(kLiveFile), QStringLiteral("result statistics"),
        [](QSqlDatabase& db, QString* why) {
            shortBusyWait(db);
            return CountMark::prepare(db, why);
        });
    // readTime runs first because catchUp is given dayName.
    readTime();
    int caughtUp = 0;
    // When the file cannot be used, liveCount stays zero and nothing is caught up.
    if (openDatabase()) {
        loadCount(liveCount, QSqlQuery(resDb));
        // Verdicts that reached "count.txt" but not this file before the end
        // of the last run (a power cut while the writer was behind).
        caughtUp = CountMark::catchUp(resDb, QStringLiteral("count.txt"), dayName, numCamera, liveCount);
    }
    ledger->begin(day, dayName, liveCount);
    mark.begin(QStringLiteral("count.txt"));
    // Caught-up verdicts exist only in memory until this save hands them to the writer.
    if (caughtUp > 0)
        save();
    DatabaseWriter* w = writer.get();
    const auto counts = ledger;
    // The callbacks hold a raw writer pointer and their own share of the ledger.
    watchId = WriteDelayWatch::instance().watch(
        QStringLiteral("result statistics"), Msg::ResultStatistics, [w] { return w->oldestWaitMs(); },
        [counts] { return counts->unstored(); });
}

ResStatisticsParam::~ResStatisticsParam()
{
    // Order matters: the watch holding the raw writer pointer goes first, then the writer, then
    // every query and handle on the connection, because QSqlDatabase::removeDatabase expects none
    // of them still in use.
    WriteDelayWatch::instance().unwatch(watchId);
    writer.reset();
    resQuery = QSqlQuery();
    resDb.close();
    resDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnection);
}

bool ResStatisticsParam::openDatabase()
{
    // Logs the reason, shows the restore-parameter warning when a warn box exists, and returns
    // false so the constructor skips loading.
    const auto unusable = [](const QString& why) {
        qWarning().noquote() << "result statistics:" << kLiveFile << why << "; verdicts are not stored";
        if (gpWarnBox) {
            gpWarnBox->setText(PanelStyle::message(Msg::ResStatisticsFileErrorPleaseRestoreParameter));
            gpWarnBox->show();
        }
        return false;
    };
    // A missing or damaged file is replaced by a fresh copy (the damaged one
    // kept beside it) instead of rebooting over it; a locked or unreadable one
    // is left alone.
    const DatabaseCheck::Finding found = DatabaseCheck::inspect(kLiveFile, QStringLiteral("resstatistics"), 2000);
    if (found.state == DatabaseCheck::State::Missing || found.state == DatabaseCheck::State::Damaged) {
        if (found.state == DatabaseCheck::State::Damaged)
            qWarning().noquote() << "result statistics:" << kLiveFile << found.detail << "; a fresh copy takes its place";
        QString problem;
        if (!DatabaseCheck::replace(kLiveFile, kTemplateFile, QStringLiteral("resstatistics"), 2000, &problem))
            return unusable(problem);
    } else if (found.state != DatabaseCheck::State::Sound) {
        // Any other state than Sound, such as a file locked by another program, is left untouched
        // and the file is not used.
        return unusable(found.detail);
    }
    if (!resDb.isOpen() && !resDb.open())
        return unusable(resDb.lastError().text());
    // The GUI connection also waits only briefly for another program's lock.
    shortBusyWait(resDb);
    resQuery = QSqlQuery(resDb);
    return true;
}

quint32 ResStatisticsParam::startOfDay(const QDate& date)
{
    // 08:00 local time of `date`, in seconds since the epoch, cut to 32 bits.
    return quint32(QDateTime(date, QTime(8, 0)).toSecsSinceEpoch());
}

QDate ResStatisticsParam::statisticsDate(const QDateTime& when)
{
    // Hours 0-7 belong to the day that began at 08:00 on the previous date: 07:59 gives
    // yesterday's date, 08:00 gives today's.
    return when.time().hour() < 8 ? when.date().addDays(-1) : when.date();
}

bool ResStatisticsParam::writeTime(quint32 start)
{
    QString why;
    // A failure is only logged: dayStart is already set in memory and the day keeps running.
    if (SafeSave::write(QString::fromLatin1(kTimeFile), QByteArray::number(start), &why))
        return true;
    qWarning().noquote() << "result statistics:" << kTimeFile << "could not be written (" + why
                                + "); the day start lives in memory only";
    return false;
}

void ResStatisticsParam::readTime()
{
    bool valid = false;
    QFile f(kTimeFile);
    if (f.open(QIODevice::ReadOnly)) {
        // At most 64 bytes are read; a trailing newline is trimmed before parsing.
        const QByteArray text = f.read(64).trimmed();
        bool ok = false;
        const qulonglong value = text.toULongLong(&ok);
        // A day starts at 08:00 and was written after it began: anything else
        // (0 or a number cut short by a power cut) would misfile the day.
        const qint64 written = QFileInfo(f).lastModified().toSecsSinceEpoch();
        // A value that ends on 07:00, is 0, exceeds 32 bits, or lies more than 60 s after the
        // file's modification time fails, and the clock decides instead.
        valid = ok && value > 0 && value <= 0xFFFFFFFFull && qint64(value) <= written + 60 &&
                QDateTime::fromSecsSinceEpoch(qint64(value)).time() == QTime(8, 0);
        if (valid)
            dayStart = quint32(value);
        else
            qWarning().noquote() << "result statistics:" << kTimeFile << "holds no plausible day start ("
                                 << text.left(20) << "); the day is taken from the clock";
    }
    if (!valid) {
        // A missing or implausible file gives 08:00 of the current statistics date, which is
        // written back at once.
        dayStart = startOfDay(statisticsDate(PanelClock::now()));
        writeTime(dayStart);
    }
    // The name comes from dayStart, not the clock, so a day read from the file keeps its own date
    // after a restart past midnight.
    dayName = QDateTime::fromSecsSinceEpoch(dayStart).date().toString(QStringLiteral("yyyy-MM-dd"));
}

void ResStatisticsParam::checkDate()
{
    const QDateTime now = PanelClock::now();
    // Example: with dayStart at 08:00 and now at 09:30 on the next date, elapsed is 91800, past
    // kDaySeconds, so a new day begins. Now at 07:30 on the same date gives -1800, within
    // kSetBackTolerance, and the day is kept.
    const qint64 elapsed = now.toSecsSinceEpoch() - qint64(dayStart);
    if (elapsed >= 0 && elapsed < kDaySeconds)
        return;
    if (elapsed < 0 && -elapsed <= kSetBackTolerance)
        return;
    // The new day is the statistics date of now, not dayStart plus one day, so days without any
    // verdict get no file of their own.
    const QDate date = statisticsDate(now);
    dayStart = startOfDay(date);
    // dayStart is set before this call, and NextDay captures it as the start to write into
    // restime.txt.
    NextDay(date.toString(QStringLiteral("yyyy-MM-dd")));
    // The page is created if needed, so that its day list names the new live day.
    if (!StatisticsWidget::instance)
        StatisticsWidget::instance = new StatisticsWidget(nullptr);
    StatisticsWidget::instance->updateList();
}

bool ResStatisticsParam::NextDay(const QString& name)
{
    // The GUI thread's connection would keep the moved file open.
    resQuery = QSqlQuery();
    resDb.close();
    // The ended day's counts are all with the writer (every verdict hands
    // them over); the file moves after them, and the new day's counts follow
    // into the fresh one. "restime.txt" names the new day only once its file
    // is in place, so that a restart before never takes the ended day's
    // counts for the new day's.
    const QString ended = dayName;
    const quint32 start = dayStart;
    // On failure the step reports its reason through `why`; restime.txt is written only after both
    // the archive and the fresh copy are in place.
    writer->postFileStep(
        [ended, start](QString* why) {
            const DatabaseArchive::Outcome out =
                DatabaseArchive::rotate(kLiveFile, kTemplateFile, archiveFolder(), ended);
            if (!out.archived || !out.freshInPlace) {
                *why = out.archived ? QStringLiteral("no fresh copy of %1").arg(kTemplateFile)
                                    : QStringLiteral("%1 of %2 could not be archived").arg(kLiveFile, ended);
                return false;
            }
            writeTime(start);
            return true;
        },
        QStringLiteral("day change after ") + ended);
    dayName = name;
    // liveCount restarts from zero; shownCount keeps whatever it held until the page reloads it.
    initStuCountAllCamera();
    // ++day keeps the ledger's entries for the ended day apart from the new day's.
    ledger->begin(++day, dayName, liveCount);
    // This zero state is posted after the rotation step, so it lands in the fresh file.
    return save();
}

int ResStatisticsParam::Add(int hour, bool ok, int camera, int stage)
{
    // Checked before checkDate, so a bad index neither counts nor starts a new day.
    if (hour < 0 || hour > 23 || !validCamera(camera) || stage < 0 || stage > 8) {
        qWarning() << "result statistics: no record for hour" << hour << "camera" << camera << "stage" << stage;
        return 0;
    }
    checkDate();
    CountDetect* r = record(liveCount, camera, stage);
    // Example: hour 14, NG, camera 1, stage 3 adds 1 to
    // liveCount.cameraCounts[1].detectCounts[3].ngList[14].
    ++(ok ? r->okList : r->ngList)[hour];
    // count.txt is told only about verdicts for a single camera and stage, never about the index-8
    // records.
    if (camera < 8 && stage < 8)
        mark.counted(camera, stage, ok);
    clcCount();
    save();
    if (!StatisticsWidget::instance)
        StatisticsWidget::instance = new StatisticsWidget(nullptr);
    // checkUpdate refreshes the page only while it shows the live day.
    StatisticsWidget::instance->checkUpdate();
    return 1;
}

int ResStatisticsParam::getCount(ShiftType shift, bool ok, int camera, int stage) const
{
    const CountDetect* r = record(shownCount, camera, stage);
    if (!r)
        return 0;
    // The sums are the ones the last clcCount over shownCount computed.
    switch (shift) {
    case DayShift:
        return ok ? r->dayCount.ok : r->dayCount.ng;
    case NightShift:
        return ok ? r->nightCount.ok : r->nightCount.ng;
    case WholeDay:
        return ok ? r->allCount.ok : r->allCount.ng;
    }
    return 0;
}

QList<int> ResStatisticsParam::getRes(ShiftType shift, bool ok, int camera, int stage) const
{
    const CountDetect* r = record(shownCount, camera, stage);
    if (!r)
        return {};
    const QList<int>& list = ok ? r->okList : r->ngList;
    switch (shift) {
    case DayShift:
        return list.mid(8, 12);
    case NightShift:
        // Night hours come in shift order: 20-23, then 0-7, 12 values in all.
        return list.mid(20, 4) + list.mid(0, 8);
    case WholeDay:
        return list;
    }
    return {};
}

void ResStatisticsParam::setFindCount()
{
    // A copy, so rebuilding sums for the page never touches liveCount.
    shownCount = liveCount;
    clcCount();
}

void ResStatisticsParam::setFindCount(QSqlQuery query)
{
    // Archive rows are read with the current numCamera and gDNum; records not read stay zero.
    loadCount(shownCount, query);
    clcCount();
}

void ResStatisticsParam::clcCount(CountDetect& r)
{
    initStuCount(r.dayCount);
    initStuCount(r.nightCount);
    initStuCount(r.allCount);
    for (int h = 0; h < 24; ++h) {
        // Hours 8-19 are the day shift (12 hours) and the other 12 are night: a count at hour 19
        // goes to dayCount, one at hour 20 to nightCount.
        sCount& shift = h >= 8 && h <= 19 ? r.dayCount : r.nightCount;
        shift.ok += r.okList[h];
        shift.ng += r.ngList[h];
        r.allCount.ok += r.okList[h];
        r.allCount.ng += r.ngList[h];
    }
}

void ResStatisticsParam::updateCountAllDetect(CountCamera& r)
{
    for (int h = 0; h < 24; ++h) {
        int ok = 0, ng = 0;
        // All 8 stage records are summed regardless of gDNum; unused ones hold the zeros they were
        // initialised with.
        for (const CountDetect& d : qAsConst(r.detectCounts)) {
            ok += d.okList[h];
            ng += d.ngList[h];
        }
        r.okList[h] = ok;
        r.ngList[h] = ng;
    }
}

void ResStatisticsParam::clcCount(CountCamera& r)
{
    // Order: each stage's sums first, then the camera's hourly lists from its stages, then the
    // camera's own sums from those lists.
    for (CountDetect& d : r.detectCounts)
        clcCount(d);
    updateCountAllDetect(r);
    clcCount(static_cast<CountDetect&>(r));
}

void ResStatisticsParam::updateCountAllCamera(int stage)
{
    // shownCount.detectCounts[stage] becomes that stage over all 8 cameras: 3 OK at hour 9 on
    // camera 0 and 1 on camera 1 give 4.
    CountDetect& all = shownCount.detectCounts[stage];
    for (int h = 0; h < 24; ++h) {
        int ok = 0, ng = 0;
        for (const CountCamera& c : qAsConst(shownCount.cameraCounts)) {
            ok += c.detectCounts[stage].okList[h];
            ng += c.detectCounts[stage].ngList[h];
        }
        all.okList[h] = ok;
        all.ngList[h] = ng;
    }
}

void ResStatisticsParam::clcCount()
{
    // Cameras first, then the cross-camera stage records, then the overall record: clcCount on
    // shownCount as a camera sums those stage records, so they must be filled before it runs.
    for (CountCamera& c : shownCount.cameraCounts)
        clcCount(c);
    for (int s = 0; s < 8; ++s)
        updateCountAllCamera(s);
    clcCount(static_cast<CountCamera&>(shownCount));
}

namespace {

// One row; on `query` itself, so that its error tells why it failed (a copy
// of a query detaches when it runs).
bool updateRow(const CountDetect& count, const QString& where, QSqlQuery& query)
{
    // `where` begins with the quote that closes value2, so the statement reads: update
    // resstatistics set value1 = '<24 counts>',value2 = '<24 counts>' where name ='C0_D2'.
    return query.exec(QStringLiteral("update resstatistics set value1 = '") +
                      ResStatisticsParam::formatHours(count.okList) + QStringLiteral("',value2 = '") +
                      ResStatisticsParam::formatHours(count.ngList) + where);
}

// The rows of the cameras and stages in use, and their sums. The first row
// that cannot be written ends the save: the rest would wait on the same lock.
bool writeRows(const CountAllCamera& count, int cameras, int stages, QSqlQuery& query)
{
    // Each camera writes rows C<c>_D0 to C<c>_D<stages-1>, then its own record as C<c>_D8; camera
    // 8 is the all-cameras record. With 2 cameras and 3 stages that is 2 × 4 + 4 = 12 rows.
    const auto writeCamera = [&](const CountCamera& cam, int camera) {
        for (int s = 0; s < stages && s < 8; ++s)
            if (!updateRow(cam.detectCounts[s], QStringLiteral("' where name ='C%1_D%2'").arg(camera).arg(s), query))
                return false;
        return updateRow(cam, QStringLiteral("' where name ='C%1_D8'").arg(camera), query);
    };
    for (int c = 0; c < cameras && c < 8; ++c)
        if (!writeCamera(count.cameraCounts[c], c))
            return false;
    return writeCamera(count, 8);
}

} // namespace

bool ResStatisticsParam::save()
{
    // The counts as they are now, and the cameras and stages in use: the
    // writer reads nothing of the GUI thread's.
    const CountAllCamera counts = liveCount;
    const int cameras = numCamera, stages = gDNum;
    const auto stored = ledger;
    const int ofDay = day;
    // The ledger records the state as handed over before the job is queued; only a job that
    // commits reports it stored.
    ledger->posted(ofDay, counts);
    // A stamped copy travels with the job, while `mark` stays with the GUI thread.
    CountMark link = mark;
    link.stamp(PanelClock::now());
    writer->post(
        [counts, cameras, stages, stored, ofDay, link](QSqlDatabase& db, QString* why) {
            // One transaction for all rows and the link to "count.txt": one
            // disk commit per state instead of one per row.
            const bool inTransaction = db.transaction();
            QSqlQuery query(db);
            const bool written = writeRows(counts, cameras, stages, query);
            QString markWhy;
            const bool marked = written && link.write(db, &markWhy);
            if (!marked || (inTransaction && !db.commit())) {
                *why = !written ? query.lastError().text() : !marked ? markWhy : db.lastError().text();
                db.rollback();
                return false;
            }
            stored->stored(ofDay, counts);
            return true;
        },
        kCountsKey);
    // With writeBehind nothing is attempted here, and the result is true whatever the disk does.
    return writeBehind || writer->attemptNow();
}

bool ResStatisticsParam::saveKept()
{
    if (writer->waiting() == 0)
        return true;
    // With writeBehind the writer is only hurried, and false means counts are still waiting.
    if (!writeBehind)
        return writer->attemptNow();
    writer->retryNow();
    return false;
}

void ResStatisticsParam::linkCounters(const int all[CountMark::kCameras], const int fail[CountMark::kCameras])
{
    mark.linked(all, fail);
}

bool ResStatisticsParam::flush(int ms)
{
    return writer->flush(ms);
}

bool ResStatisticsParam::hasUnsaved()
{
    return writer->waiting() > 0;
}

qint64 ResStatisticsParam::unsavedCounts() const
{
    return ledger->unstored();
}

QString ResStatisticsParam::unsavedDescription() const
{
    return ledger->describe();
}

bool ResStatisticsParam::saveCount(CountAllCamera count, QSqlQuery query)
{
    // Rows for the current numCamera and gDNum, written through the caller's query outside any
    // transaction.
    return writeRows(count, numCamera, gDNum, query);
}

bool ResStatisticsParam::saveCountCamera(CountCamera count, int camera, QSqlQuery query)
{
    // Same row layout as writeRows: the stage rows, then the camera's D8 row.
    for (int s = 0; s < gDNum && s < 8; ++s)
        if (!saveCountDetect(count.detectCounts[s], QStringLiteral("' where name ='C%1_D%2'").arg(camera).arg(s),
                             query))
            return false;
    return saveCountDetect(count, QStringLiteral("' where name ='C%1_D8'").arg(camera), query);
}

QString ResStatisticsParam::formatHours(const QList<int>& hours)
{
    QString text;
    // Each value is followed by a space: {3, 0, 1} gives "3 0 1 ".
    for (int v : hours)
        text += QStringLiteral("%1 ").arg(v);
    return text;
}

bool ResStatisticsParam::saveCountDetect(CountDetect count, QString where, QSqlQuery query)
{
    return updateRow(count, where, query);
}

QList<int> ResStatisticsParam::parseHours(const QString& text)
{
    QList<int> hours;
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& w : words) {
        bool ok = false;
        const int v = w.toInt(&ok);
        // Example: "3 x 5" gives 3 followed by 23 zeros; a 25th number is dropped.
        if (!ok || hours.size() == 24)
            break;
        hours << v;
    }
    while (hours.size() < 24)
        hours << 0;
    return hours;
}

bool ResStatisticsParam::loadCountDetect(CountDetect& count, QString statement, QSqlQuery query)
{
    // On a failed query or a missing row, the record keeps what it held, which loadCount has
    // zeroed first.
    if (!query.exec(statement) || !query.next())
        return false;
    count.okList = parseHours(query.value(0).toString());
    count.ngList = parseHours(query.value(1).toString());
    return true;
}

bool ResStatisticsParam::loadCountCamera(CountCamera& count, int camera, QSqlQuery query)
{
    const QString statement = QStringLiteral("select value1 ,value2 from resstatistics where name='C%1_D%2'");
    // Results are ignored, so a missing row reads as zeros and the call always returns true.
    for (int s = 0; s < gDNum && s < 8; ++s)
        loadCountDetect(count.detectCounts[s], statement.arg(camera).arg(s), query);
    loadCountDetect(count, statement.arg(camera).arg(8), query);
    return true;
}

bool ResStatisticsParam::loadCount(CountAllCamera& count, QSqlQuery query)
{
    // Zeroed first, so cameras and stages beyond numCamera and gDNum, and rows that are absent,
    // read as 0.
    initStuCountAllCamera(count);
    for (int c = 0; c < numCamera && c < 8; ++c)
        loadCountCamera(count.cameraCounts[c], c, query);
    loadCountCamera(count, 8, query);
    return true;
}

bool ResStatisticsParam::loadCount(CountAllCamera& count)
{
    // Reopens resDb when it is closed, which is the state NextDay leaves it in.
    if (!resDb.isOpen()) {
        if (!resDb.open())
            return false;
        resQuery = QSqlQuery(resDb);
    }
    return loadCount(count, resQuery);
}

void ResStatisticsParam::initStuCount(sCount& count)
{
    count = sCount();
}

void ResStatisticsParam::initStuCountDetect(CountDetect& count)
{
    // 24 zeros per list; index h is clock hour h everywhere else.
    count.okList = QVector<int>(24, 0).toList();
    count.ngList = count.okList;
    initStuCount(count.dayCount);
    initStuCount(count.nightCount);
    initStuCount(count.allCount);
}

void ResStatisticsParam::initStuCountCamera(CountCamera& count)
{
    initStuCountDetect(count);
    CountDetect zero;
    initStuCountDetect(zero);
    // 8 stage records, each a copy of a zeroed record.
    count.detectCounts = QVector<CountDetect>(8, zero).toList();
}

void ResStatisticsParam::initStuCountAllCamera(CountAllCamera& count)
{
    initStuCountCamera(count);
    CountCamera zero;
    initStuCountCamera(zero);
    count.cameraCounts = QVector<CountCamera>(8, zero).toList();
}

void ResStatisticsParam::initStuCountAllCamera()
{
    initStuCountAllCamera(liveCount);
}
