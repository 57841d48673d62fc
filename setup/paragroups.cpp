/*
 * Keeps parameter groups as folders under "paraGroup" and moves whole sets of files between them
 * and the working folder. Every entry point passes the name through checkedPath, which validates
 * it and confirms the folder lies inside "paraGroup". A backup builds the group in a hidden
 * ".<name>.new" folder, then swaps it in with renames, keeping the old group at ".<name>.old"
 * until the swap succeeds. A restore takes two calls: stageRestore copies the group into
 * ".paraGroup-restore", and commitRestore moves its entries into the working folder. Whatever they
 * replace is kept in ".paraGroup-replaced", so a failure can be rolled back.
 */
#include "paragroups.h"

#include "filetree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace ParaGroups {

namespace {

// Relative paths: both folders sit in the working folder next to PARAM.db.
const QString kStaging = QStringLiteral(".paraGroup-restore");
const QString kReplaced = QStringLiteral(".paraGroup-replaced");

bool fail(QString* error, const QString& text)
{
    // A null error pointer drops the text; the result is always false, so callers can return it
    // directly.
    if (error)
        *error = text;
    return false;
}

QString groupPath(const QString& name)
{
    return QDir(kFolder).filePath(name);
}

// A checked group path: the name is valid and the folder lies inside "./paraGroup".
bool checkedPath(const QString& name, QString* path, QString* error)
{
    if (!validName(name))
        return fail(error, QStringLiteral("not a valid group name: \"%1\"").arg(name));
    QDir().mkpath(kFolder);
    *path = groupPath(name);
    // A second guard after validName: the joined path must lie inside paraGroup.
    if (!FileTree::isInside(*path, kFolder))
        return fail(error, QStringLiteral("\"%1\" lies outside %2").arg(name, kFolder));
    return true;
}

bool isDatabase(const QString& path)
{
    QFile f(path);
    // The 16-byte SQLite header, including its trailing zero byte, marks a database; a short or
    // unreadable file fails.
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// rename(2): replaces a file at `to` in one step.
bool renameOver(const QString& from, const QString& to)
{
    // std::rename replaces an existing file at `to`, whereas QFile::rename refuses when the target
    // exists.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool validName(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[\\p{L}\\p{N}_.\\-]{1,64}$"));
    // The pattern alone would accept ".x" and "a..b"; the two extra checks refuse them.
    return allowed.match(name).hasMatch() && !name.startsWith('.') && !name.contains(QStringLiteral(".."));
}

QStringList list()
{
    QStringList names = QDir(kFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted, so a group's index means the same in the combo and in paraGroupIndex.
    std::sort(names.begin(), names.end());
    return names;
}

QStringList templateFolders(int cameras, int stages)
{
    QStringList out;
    for (int c = 1; c <= cameras; ++c)
        for (int d = 1; d <= stages; ++d)
            out << QStringLiteral("cammer%1%2").arg(c).arg(d);
    return out;
}

bool backup(const QString& name, int cameras, int stages, QString* error)
{
    QString target;
    if (!checkedPath(name, &target, error))
        return false;
    const QString staging = QDir(kFolder).filePath('.' + name + QStringLiteral(".new"));
    const QString old = QDir(kFolder).filePath('.' + name + QStringLiteral(".old"));
    // Leftovers from an earlier interrupted backup are removed first.
    FileTree::remove(staging);
    FileTree::remove(old);
    bool ok = QDir().mkpath(staging);
    // Each later step tests ok, so the first failure skips the rest and its reason stays in error.
    if (!ok)
        fail(error, QStringLiteral("cannot create %1").arg(staging));
    // A template folder that does not exist has nothing to keep.
    for (const QString& t : templateFolders(cameras, stages)) {
        if (ok && QFileInfo(t).isDir())
            ok = FileTree::copy(t, QDir(staging).filePath(t), error);
    }
    if (ok && !QFileInfo(kParamFile).isFile())
        ok = fail(error, QStringLiteral("the working folder has no %1").arg(kParamFile));
    if (ok)
        ok = FileTree::copy(kParamFile, QDir(staging).filePath(kParamFile), error);
    // The old group is renamed aside, not deleted, so a failed swap can put it back.
    if (ok && QFileInfo::exists(target) && !QDir().rename(target, old))
        ok = fail(error, QStringLiteral("cannot move the old group %1 aside").arg(name));
    if (ok && !QDir().rename(staging, target)) {
        QDir().rename(old, target);
        ok = fail(error, QStringLiteral("cannot move the new group %1 into place").arg(name));
    }
    // Success drops the old copy; failure drops the half-built staging folder.
    FileTree::remove(ok ? old : staging);
    return ok;
}

bool stageRestore(const QString& name, QString* error)
{
    QString source;
    if (!checkedPath(name, &source, error))
        return false;
    // Any earlier staged restore is dropped, so a stale one never mixes in.
    dropRestore();
    if (!QFileInfo(source).isDir())
        return fail(error, QStringLiteral("there is no group \"%1\"").arg(name));
    // Checked before copying, so a group without a database costs no copy.
    if (!isDatabase(QDir(source).filePath(kParamFile)))
        return fail(error, QStringLiteral("the group \"%1\" holds no usable %2").arg(name, kParamFile));
    if (!FileTree::copy(source, kStaging, error)) {
        dropRestore();
        return false;
    }
    return true;
}

bool commitRestore(int cameras, int stages, QString* error)
{
    const QDir staged(kStaging);
    // Refuses unless stageRestore succeeded.
    if (!isDatabase(staged.filePath(kParamFile)))
        return fail(error, QStringLiteral("no staged restore"));
    FileTree::remove(kReplaced);
    if (!QDir().mkpath(kReplaced))
        return fail(error, QStringLiteral("cannot create %1").arg(kReplaced));
    const QDir replaced(kReplaced);

    // What leaves the working folder is kept aside until everything is in.
    QStringList entries = staged.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList gone;
    // Template folders of the working state that the group lacks are moved out as well, so the
    // working folder ends up matching the group.
    for (const QString& t : templateFolders(cameras, stages))
        if (!entries.contains(t) && QFileInfo::exists(t))
            gone << t;
    QStringList movedAside, movedIn, copiedAside;
    // Undoes in order: moved-in folders go back to staging, and moved-in files that replaced
    // nothing are deleted. Replaced files come back by rename over, and folders that were moved
    // aside return.
    auto rollBack = [&] {
        for (const QString& e : movedIn) {
            if (QFileInfo(e).isDir())
                QDir().rename(e, staged.filePath(e));
            else if (!copiedAside.contains(e))
                QFile::remove(e);
        }
        for (const QString& e : copiedAside)
            renameOver(replaced.filePath(e), e);
        for (const QString& e : movedAside)
            QDir().rename(replaced.filePath(e), e);
    };
    auto failed = [&](const QString& text) {
        rollBack();
        return fail(error, text);
    };
    for (const QString& t : gone) {
        if (!QDir().rename(t, replaced.filePath(t)))
            return failed(QStringLiteral("cannot move %1 aside").arg(t));
        movedAside << t;
    }
    // Folders first, "PARAM.db" at the very end: a failure before it leaves
    // the old parameters in place, and everything is put back.
    std::stable_sort(entries.begin(), entries.end(), [&](const QString& a, const QString& b) {
        // Rank 0 for folders, 1 for other files, 2 for PARAM.db; stable_sort keeps the listing
        // order within each rank.
        auto rank = [&](const QString& e) { return e == kParamFile ? 2 : QFileInfo(staged.filePath(e)).isDir() ? 0 : 1; };
        return rank(a) < rank(b);
    });
    for (const QString& e : entries) {
        const QString from = staged.filePath(e);
        const bool present = QFileInfo::exists(e);
        if (QFileInfo(from).isDir()) {
            if (present) {
                if (!QDir().rename(e, replaced.filePath(e)))
                    return failed(QStringLiteral("cannot move %1 aside").arg(e));
                movedAside << e;
            }
            if (!QDir().rename(from, e))
                return failed(QStringLiteral("cannot move %1 into the working folder").arg(e));
        } else {
            // A copy of the old file for the way back, then one rename over it.
            if (present) {
                // The old file is copied rather than moved, so e exists until renameOver replaces
                // it.
                if (!QFile::copy(e, replaced.filePath(e)))
                    return failed(QStringLiteral("cannot keep a copy of %1").arg(e));
                copiedAside << e;
            }
            if (!renameOver(from, e))
                return failed(QStringLiteral("cannot move %1 into the working folder").arg(e));
        }
        movedIn << e;
    }
    // The kept copies and the emptied staging folder go only after every entry is in.
    FileTree::remove(kReplaced);
    FileTree::remove(kStaging);
    return true;
}

void dropRestore()
{
    FileTree::remove(kStaging);
}

QString stagedParamFile()
{
    return QDir(kStaging).filePath(kParamFile);
}

bool remove(const QString& name, const QString& inUse, QString* error)
{
    QString path;
    if (!checkedPath(name, &path, error))
        return false;
    // Checked here too, whatever the caller checked before.
    if (name == kFactory)
        return fail(error, QStringLiteral("the factory group cannot be deleted"));
    if (name == inUse)
        return fail(error, QStringLiteral("the group in use cannot be deleted"));
    if (!FileTree::remove(path))
        return fail(error, QStringLiteral("cannot delete the group \"%1\"").arg(name));
    return true;
}

} // namespace ParaGroups
