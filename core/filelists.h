#pragma once
// File lists of a folder tree.
#include <QFileInfo>
#include <QList>
#include <QString>

// Appends every file below dir: a folder's own files first (by name,
// case-insensitive, hidden entries left out), then its subfolders' files in
// the same order. Symbolic links to folders are not followed, so a link loop
// cannot recurse without end.
void FoundAllFile(QList<QFileInfo>& list, QString dir);
// Orders the list by modification time, oldest first; equal times keep their
// order.
void SortFileByTime(QList<QFileInfo>& list);
