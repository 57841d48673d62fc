/*
 * Keeps the per-camera link between count.txt and the verdicts the statistics counted, stores it
 * in the countmark table, and at a start compares it with count.txt to catch up missing OK
 * verdicts. counted() and linked() update the in-memory state during a run. write() stores one row
 * per camera with INSERT OR REPLACE, and catchUp() reads those rows back against the current file.
 * begin() runs before any verdict is counted, so the first link is the file as it stands with zero
 * verdicts.
 */
#include "countmark.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char* const kCreate = "CREATE TABLE IF NOT EXISTS countmark(camera INTEGER PRIMARY KEY, linkall INTEGER, "
                            "linkfail INTEGER, linkverdicts INTEGER, linkng INTEGER, verdicts INTEGER, ng INTEGER, "
                            "stage INTEGER, savedat INTEGER)";

// The statistics day of a moment: it begins at 08:00.
QString statisticsDay(const QDateTime& t)
{
    // Hours 0 to 7 belong to the previous day: 07:59 on the 2nd gives the 1st, 08:00 gives the
    // 2nd.
    return (t.time().hour() < 8 ? t.date().addDays(-1) : t.date()).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The verdict counts grow for any stage. The stage settles on the first one seen and turns to -1
// for good once a second stage appears, because several then stays true.
void CountMark::counted(int camera, int s, bool ok)
{
    // Out-of-range cameras are ignored, so the fixed arrays are never overrun.
    if (camera < 0 || camera >= kCameras)
        return;
    ++verdicts[camera];
    if (!ok)
        ++ng[camera];
    if (several[camera] || stage[camera] == s)
        return;
    if (stage[camera] < 0) {
        stage[camera] = s;
    } else {
        several[camera] = true;
        stage[camera] = -1;
    }
}

void CountMark::begin(const QString& countFile)
{
    // A camera whose pair of words is missing from the file links at 0.
    int all[kCameras] = {}, fail[kCameras] = {};
    const QStringList words = counters(countFile);
    // count.txt is read as pairs of words, all then NG: words 2c and 2c+1 belong to camera c.
    for (int c = 0; c < kCameras && 2 * c + 1 < words.size(); ++c) {
        all[c] = words[2 * c].toInt();
        fail[c] = words[2 * c + 1].toInt();
    }
    linked(all, fail);
}

QStringList CountMark::counters(const QString& countFile)
{
    QFile file(countFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most the first 4096 bytes are read and split on any whitespace; a file that cannot be
    // opened gives no words.
    return QString::fromLatin1(file.read(4096)).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

void CountMark::linked(const int all[kCameras], const int fail[kCameras])
{
    for (int c = 0; c < kCameras; ++c) {
        linkAll[c] = all[c];
        linkFail[c] = fail[c];
        // The verdict counts at this moment are captured, so later verdicts can be set against
        // later growth of count.txt.
        linkVerdicts[c] = verdicts[c];
        linkNg[c] = ng[c];
    }
}

bool CountMark::prepare(QSqlDatabase& db, QString* why)
{
    QSqlQuery q(db);
    // The table is made with IF NOT EXISTS, so this can run on every fresh connection.
    if (q.exec(QString::fromLatin1(kCreate)))
        return true;
    *why = q.lastError().text();
    return false;
}

bool CountMark::write(QSqlDatabase& db, QString* why) const
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO countmark(camera, linkall, linkfail, linkverdicts, linkng, "
                             "verdicts, ng, stage, savedat) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Each of the eight cameras gets its own row, all with the same savedAt.
    for (int c = 0; c < kCameras; ++c) {
        for (const QVariant& v : {QVariant(c), QVariant(linkAll[c]), QVariant(linkFail[c]), QVariant(linkVerdicts[c]),
                                  QVariant(linkNg[c]), QVariant(verdicts[c]), QVariant(ng[c]), QVariant(stage[c]),
                                  QVariant(savedAt)})
            q.addBindValue(v);
        // Stops at the first failing row and returns its error.
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
    }
    return true;
}

int CountMark::catchUp(QSqlDatabase& db, const QString& countFile, const QString& dayName, int cameras,
                       CountAllCamera& live)
{
    QSqlQuery q(db);
    // A file without a mark (a fresh day's template, or one written before
    // marks were kept) tells nothing.
    if (!q.exec(QStringLiteral("SELECT camera, linkall, linkfail, linkverdicts, linkng, verdicts, ng, stage, savedat "
                               "FROM countmark")))
        return 0;
    const QStringList words = counters(countFile);
    if (words.isEmpty())
        return 0;
    const QDateTime countWritten = QFileInfo(countFile).lastModified();
    int added = 0;
    bool whole = true;
    while (q.next()) {
        const int c = q.value(0).toInt();
        // Rows for cameras beyond the configured count, beyond the arrays, or without a pair of
        // words in the file are skipped.
        if (c < 0 || c >= cameras || c >= kCameras || 2 * c + 1 >= words.size())
            continue;
        // Example: count.txt now 120, at the link 100; verdicts of the state 57, at the link 50;
        // so 20 - 7 = 13 missing.
        const qint64 missing = (words[2 * c].toLongLong() - q.value(1).toLongLong()) -
                               (q.value(5).toLongLong() - q.value(3).toLongLong());
        const qint64 missingNg = (words[2 * c + 1].toLongLong() - q.value(2).toLongLong()) -
                                 (q.value(6).toLongLong() - q.value(4).toLongLong());
        // Nothing is missing when neither difference is positive. A positive OK shortfall with a
        // negative NG difference still reaches the warning below.
        if (missing <= 0 && missingNg <= 0)
            continue;
        whole = false;
        const int s = q.value(7).toInt();
        const QDateTime savedAt = QDateTime::fromMSecsSinceEpoch(q.value(8).toLongLong());
        // Requires count.txt to have been last written within the same date and clock hour as the
        // stored state.
        const bool sameHour = savedAt.date() == countWritten.date() && savedAt.time().hour() == countWritten.time().hour();
        // Only pure OK shortfalls are placed. Any NG difference, a stage of -1, another hour or a
        // state from another statistics day sends the camera to the warning instead.
        if (missingNg == 0 && s >= 0 && s < 8 && sameHour && statisticsDay(savedAt) == dayName) {
            const int hour = savedAt.time().hour();
            // Indexes the stage and hour directly, so live must already hold this camera's stage
            // records with 24-entry lists.
            live.cameraCounts[c].detectCounts[s].okList[hour] += int(missing);
            added += int(missing);
            qWarning().noquote() << QStringLiteral("result statistics: %1 OK verdict(s) of camera %2 counted in "
                                                   "count.txt but not stored before the end of the last run are "
                                                   "caught up in C%2_D%3 at %4:00 of %5")
                                        .arg(missing)
                                        .arg(c)
                                        .arg(s)
                                        .arg(hour, 2, 10, QLatin1Char('0'))
                                        .arg(dayName);
        } else {
            qWarning().noquote() << QStringLiteral("result statistics: count.txt counts %1 more of camera %2 (%3 NG) "
                                                   "than the statistics stored before the end of the last run; "
                                                   "they cannot be placed by stage and hour and are missing from "
                                                   "the statistics (less one NG for each re-detected alarm among "
                                                   "them, which count.txt counts twice)")
                                        .arg(qMax<qint64>(missing, 0))
                                        .arg(c)
                                        .arg(qMax<qint64>(missingNg, 0));
        }
    }
    // whole stays true only when no read row had anything missing; skipped rows do not clear it.
    if (whole)
        qInfo("result statistics: every verdict counted in count.txt is stored");
    return added;
}
