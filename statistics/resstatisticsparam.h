#pragma once
// The result counters: every final verdict of the detection cycle, OK or NG,
// by camera, detection stage and clock hour, for the current statistics day.
//
// A statistics day starts at 08:00 and is named by the date of that start
// ("yyyy-MM-dd"). Its counters live in "ResStatistics.db" (table
// resstatistics, one row "C<camera>_D<stage>" per record, value1 the 24 OK
// counts and value2 the 24 NG counts, each "n "), written after every
// verdict in one transaction. "restime.txt" holds the day's start in seconds
// since the epoch. When the day has run out the file goes into
// "./ResStatistics/<day>.db" and a copy of "ResStatisticsNULL.db" takes its
// place (DatabaseArchive: checked steps, never over an older archive).
// The day change is a step of the writer, after the ended day's last counts
// and before the new day's first: a verdict counts in the day it was given,
// however far behind the disk is.
//
// One object for the whole run (gpResStatisticsParam), made by the main
// window when statistics are on. GUI thread only; the day boundaries follow
// PanelClock. The file is written by a DatabaseWriter: with writeBehind the
// verdict never waits for it (the panel), else each save waits for its
// attempt (tools, tests).
#include "countledger.h"
#include "countmark.h"
#include "countrecords.h"
#include "databasewriter.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

class ResStatisticsParam {
public:
    ResStatisticsParam();
    ~ResStatisticsParam();
    ResStatisticsParam(const ResStatisticsParam&) = delete;
    ResStatisticsParam& operator=(const ResStatisticsParam&) = delete;

    // Counts one verdict: clock hour 0-23, true for OK, camera and stage 0-7
    // (or 8). Starts a new statistics day first when the current one has run
    // out. Returns 1, or 0 (logged, nothing counted) for indexes out of range.
    int Add(int hour, bool ok, int camera, int stage);

    // Starts a new statistics day when the current one has run out: more than
    // 86399 s since dayStart, or the clock set back by more than an hour
    // before it (a smaller step back, such as a time sync, keeps the day).
    void checkDate();
    // Starts `name` from zero and hands the writer the archive of the ended
    // day (and the new day start for "restime.txt"), to be done after the
    // ended day's counts are written. Without writeBehind it waits for that
    // attempt: false when the archive could not be made yet (the writer
    // keeps it, and the new day's counts after it, and tries again).
    bool NextDay(const QString& name);
    // Reads the day start from "restime.txt", or sets it up from the clock
    // (08:00 of today, or of yesterday before 08:00) when the file is missing
    // or does not hold a plausible start.
    void readTime();

    // A sum (shift 0 day, 1 night, 2 whole day) or an hourly series (12 hours
    // 8-19; 12 hours 20-23, 0-7; 24 hours from 0) of shownCount. An unknown
    // shift gives 0 or an empty list; indexes out of range give the same.
    int getCount(ShiftType shift, bool ok, int camera, int stage) const;
    QList<int> getRes(ShiftType shift, bool ok, int camera, int stage) const;

    // shownCount becomes a copy of liveCount, or an archived day's counters
    // read through `query`; then clcCount().
    void setFindCount();
    void setFindCount(QSqlQuery query);

    // Recomputes every sum and all-record of shownCount.
    void clcCount();
    static void clcCount(CountDetect& record);
    static void clcCount(CountCamera& record);
    static void updateCountAllDetect(CountCamera& record);
    void updateCountAllCamera(int stage);

    // Hands liveCount to the writer, which writes it to "ResStatistics.db" in
    // one transaction, replacing an older state that still waits. With
    // writeBehind it returns at once (true); else it waits for the attempt
    // and is false when the database could not be opened or written (a lock
    // held by another program is waited for briefly). Counts not written
    // stay with the writer, which tries again until the disk takes them.
    bool save();
    // True when every count is written; else hurries the writer and, without
    // writeBehind, waits for its attempt.
    bool saveKept();
    // "count.txt" is saved with these inspection counters (all and NG per
    // camera): the next state stored carries the link (see CountMark).
    void linkCounters(const int all[CountMark::kCameras], const int fail[CountMark::kCameras]);
    // Keeps the writer trying for up to `ms` until every count is stored
    // (stop steps).
    bool flush(int ms);
    // Whether counts wait for the disk, how many verdicts they hold, and
    // which (CountLedger::describe).
    bool hasUnsaved();
    qint64 unsavedCounts() const;
    QString unsavedDescription() const;
    static bool writeBehind;
    bool saveCount(CountAllCamera count, QSqlQuery query);
    bool saveCountCamera(CountCamera count, int camera, QSqlQuery query);
    static bool saveCountDetect(CountDetect count, QString where, QSqlQuery query);

    bool loadCount(CountAllCamera& count, QSqlQuery query);
    bool loadCount(CountAllCamera& count);
    bool loadCountCamera(CountCamera& count, int camera, QSqlQuery query);
    bool loadCountDetect(CountDetect& count, QString statement, QSqlQuery query);

    static void initStuCount(sCount& count);
    static void initStuCountDetect(CountDetect& count);
    static void initStuCountCamera(CountCamera& count);
    static void initStuCountAllCamera(CountAllCamera& count);
    void initStuCountAllCamera();

    // A stored value text: whitespace-separated decimal counts, hour 0 first,
    // at most 24; always 24 entries (missing ones 0). Reading stops at the
    // first word that is no number.
    static QList<int> parseHours(const QString& text);
    // The 24 counts as stored: each "%1 ".
    static QString formatHours(const QList<int>& hours);

    CountAllCamera liveCount;
    CountAllCamera shownCount;
    QSqlDatabase resDb;
    QSqlQuery resQuery;
    quint32 dayStart = 0;
    QString dayName;

private:
    // Opens resDb on the live file; an unusable file is set aside and a fresh
    // copy of the template taken. False (and message 544 shown) when even that
    // cannot be used.
    bool openDatabase();
    static bool writeTime(quint32 start);
    static quint32 startOfDay(const QDate& date);
    static QDate statisticsDate(const QDateTime& when);

    std::unique_ptr<DatabaseWriter> writer;
    // The counts handed over and stored, per day of this run (numbered by
    // `day`); shared with the writer's jobs.
    std::shared_ptr<CountLedger> ledger = std::make_shared<CountLedger>();
    int day = 0;
    int watchId = 0;
    CountMark mark;
};

extern ResStatisticsParam* gpResStatisticsParam;
