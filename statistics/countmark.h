#pragma once
// What ties the result statistics to "count.txt", the inspection counters
// that the verdict step saves after each mould stage: stored with every state
// of the statistics, so that a start after a power cut can tell the verdicts
// that reached "count.txt" but not the statistics (their writer was behind a
// slow disk), catch them up where they can be placed, and name them where
// they cannot.
//
// The link: at each save of "count.txt" the counters it was given (all and NG
// per camera) and the verdicts the statistics had counted in this run until
// then. Stored beside it: the verdicts counted up to the stored state, the
// one stage each camera's verdicts went to in this run (-1 none or several)
// and the time of the state. So at the next start, for each camera,
//   missing = (count.txt now - count.txt at the link)
//             - (verdicts of the state - verdicts at the link).
// "count.txt" counts a re-detected alarm as two NG pictures where the
// statistics count one NG verdict, so missing NG verdicts are never placed;
// missing OK verdicts are, in the one stage the camera counted in and the
// clock hour of the stored state, when "count.txt" was last written within
// that same hour. Table "countmark" of "ResStatistics.db", made by the writer.
// GUI thread only, but for write(), which the writer runs on its copy.
#include "countrecords.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class CountMark {
public:
    static constexpr int kCameras = 8;

    // The start: "count.txt" as it is now, with no verdict counted yet.
    void begin(const QString& countFile);
    // A verdict counted in the statistics (camera and stage 0-7).
    void counted(int camera, int stage, bool ok);
    // "count.txt" is saved with these counters.
    void linked(const int all[kCameras], const int fail[kCameras]);
    // The state handed to the writer now.
    void stamp(const QDateTime& at) { savedAt = at.toMSecsSinceEpoch(); }

    // Makes the table when it is missing; false (with the reason) when the
    // file does not take it.
    static bool prepare(QSqlDatabase& db, QString* why);
    // Writes this mark on the writer's connection, inside its transaction.
    bool write(QSqlDatabase& db, QString* why) const;

    // At the start: compares the mark stored in `db` with "count.txt"
    // (`countFile`) and adds to `live` the missing OK verdicts it can place
    // in the statistics day `dayName` (day boundaries at 08:00); logs what it
    // added and what it cannot place. Returns the verdicts added.
    static int catchUp(QSqlDatabase& db, const QString& countFile, const QString& dayName, int cameras,
                       CountAllCamera& live);

private:
    // The words of "count.txt" (empty when it cannot be read).
    static QStringList counters(const QString& countFile);

    int linkAll[kCameras] = {};
    int linkFail[kCameras] = {};
    qint64 linkVerdicts[kCameras] = {};
    qint64 linkNg[kCameras] = {};
    qint64 verdicts[kCameras] = {};
    qint64 ng[kCameras] = {};
    int stage[kCameras] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool several[kCameras] = {};
    qint64 savedAt = 0;
};
