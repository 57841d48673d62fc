#pragma once
// The operation record: one row per committed operator action or system event
// in table RECORD of "RECORD.db" (connection "dbRecord"), with the time of day
// and the access level, forwarded to the monitoring client; and its day
// change, which archives the day's file as "./RECORD/<yyyy-MM-dd>.db".
// GUI thread only. The rows are written by a DatabaseWriter, in order: with
// writeBehind the caller never waits for the disk (the panel), else each
// insert waits for its attempt (tools, tests).
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace OperationRecord {

// The access level as a word of the current language: "Advanced" (2),
// "Primary" (1), "Unlogged" (0).
QString levelWord(int accessLevel);

// The record of an NG alarm in the current language: the NG cameras
// (numbers from 0) and the alarm word, "Camera 1 Camera 2 Alarm".
QString alarmText(const QList<int>& cameras);

// Appends one record: forwards {"recordtime", "recordpassword", "remarks"}
// to the monitoring client, then hands the row to the writer, which inserts
// it after the records kept before it, with bound values (so any text,
// quotes included, is stored as it is), making sure table RECORD exists. A
// lock held by another program is waited for briefly. When the database
// cannot be used, the record is kept in memory, in order, and tried again
// until it is stored. With writeBehind it returns at once (true); else it
// waits for the attempt and is false when the record could not be stored.
bool insert(int accessLevel, const QString& text, const QTime& now = QTime::currentTime());
// Hurries the writer with the records kept so far; without writeBehind waits
// for its attempt. False while records stay kept.
bool writeKept();
// Waits up to `ms` for every record to be stored (stop steps).
bool flush(int ms);
// The records not yet stored, and their times and texts.
int keptCount();
QStringList keptTexts();
void setWriteBehind(bool behind);
// Deletes every record of the day. False when the database cannot be used.
bool clear();

// The day whose records "RECORD.db" holds, from the first word of
// "time.txt"; when that cannot be read or holds no day, `today` is taken and
// written there.
QString readStoredDate(const QDate& today = QDate::currentDate());
bool writeStoredDate(const QString& date);

// The day check: when `today` differs from `storedDate`, "RECORD.db" is
// archived under `storedDate` (never over an existing archive: a second
// archive of the same day gets "_2", "_3", ...), a fresh record file is put
// in its place (from "RECORDNULL.db", or made with the table when the copy
// fails), the temperature history rolls over, and `storedDate` becomes today
// in memory and in "time.txt". When the archive cannot be made, the day's
// records stay in "RECORD.db". While records of the ended day wait for the
// disk nothing changes (false): the next check tries again. Returns true
// when the day changed.
bool checkDate(QString& storedDate, const QDate& today = QDate::currentDate());

// The archive file a day would be moved to now.
QString archivePath(const QString& day);

// Lets the writer store the records kept (at most 2 s), closes the
// connections "dbT", "dbIn" and "dbRecord", then waits 500 ms so the files
// are settled before a reboot or a replacement.
void flushAll();

} // namespace OperationRecord
