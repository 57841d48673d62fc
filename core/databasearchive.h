#pragma once
// The daily archive of a live database file: the day's file is moved into an
// archive folder under the day's name, then a fresh copy of its empty
// template takes its place. Used by the operation record, the result
// statistics and the temperature history.
//
// Each step is checked. No record is lost: when the move fails the live file
// stays where it is and no template is copied over it, and an archive is never
// written over an older archive of the same name (a second archive of a day
// becomes "<day>_2.db", "<day>_3.db", ...). The caller closes its connection
// to the live file before and opens it again after.
#include <QString>

namespace DatabaseArchive {

// The archive file a day would be moved to now: "<folder>/<day>.db", or the
// first free "<folder>/<day>_<n>.db" from n = 2 on. `folder` as given.
QString freeArchivePath(const QString& folder, const QString& day);

struct Outcome {
    bool archived = false;   // the live file now lies at archivePath
    bool freshInPlace = false; // the template's copy is the live file now
    QString archivePath;     // where it was (or would have been) moved
};

// Moves `liveFile` to freeArchivePath(folder, day), creating the folder when
// needed (a rename, or on another file system a copy checked by size before
// the original is removed), then copies `templateFile` to `liveFile`. A live
// file that does not exist counts as archived (nothing to keep). Each failure
// is logged with what was kept.
Outcome rotate(const QString& liveFile, const QString& templateFile, const QString& folder, const QString& day);

// Copies `templateFile` to `liveFile` when `liveFile` is missing; true when
// the live file exists afterwards.
bool ensureLiveCopy(const QString& liveFile, const QString& templateFile);

} // namespace DatabaseArchive
