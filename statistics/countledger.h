#pragma once
// The counts handed to the statistics writer against those it has stored, per
// statistics day: what waits in memory, and so what a stop or a power cut
// would lose, exactly (day, camera, stage, hour, OK or NG). posted() is called
// on the GUI thread, stored() on the writer's.
#include "countrecords.h"

#include <QMap>
#include <QMutex>
#include <QString>

class CountLedger {
public:
    // A day whose file holds `onDisk` already (the counts read at the start;
    // zeros for a day that begins). `day` numbers the day in this run.
    void begin(int day, const QString& name, const CountAllCamera& onDisk);
    // The day's counts as handed to the writer, and as it stored them.
    void posted(int day, const CountAllCamera& counts);
    void stored(int day, const CountAllCamera& counts);

    // The verdicts handed over but not stored.
    qint64 unstored() const;
    // Them by record and hour: "<day> C<camera>_D<stage> <hh>:00 <n> OK <m> NG",
    // joined by "; " (cameras and stages from 0, as the rows are named).
    QString describe() const;

private:
    struct Day {
        QString name;
        CountAllCamera posted;
        CountAllCamera stored;
    };
    // Visits every hour of every camera's stage record that holds counts not
    // stored: (camera, stage, hour, OK count, NG count).
    template <typename F>
    static void eachUnstored(const Day& d, F visit);
    mutable QMutex mutex;
    QMap<int, Day> days;
};
