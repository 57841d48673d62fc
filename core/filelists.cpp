/*
 * Lists every file below a folder, depth first, and orders such a list by modification time;
 * FoundAllFile only appends, so entries already in the list stay.
 */
#include "filelists.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>

void FoundAllFile(QList<QFileInfo>& list, QString dir)
{
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                          QDir::Name | QDir::IgnoreCase);
    // Subfolders wait until the loop ends, which puts a folder's own files ahead of all its
    // subfolders' files.
    QStringList folders;
    for (const QFileInfo& e : entries) {
        if (e.isDir()) {
            if (!e.isSymLink())
                folders << e.absoluteFilePath();
        } else {
            list << QFileInfo(e.absoluteFilePath());
        }
    }
    for (const QString& f : folders)
        FoundAllFile(list, f);
}

void SortFileByTime(QList<QFileInfo>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
}
