/*
 * Keeps a folder's old templates until a new base template is on the disk. keepUntilResampled
 * records them in a static map keyed by the folder. save writes through SafeSave, and once
 * template0.bmp is written it deletes the recorded files. removeAll drops the record and deletes
 * every template at once.
 */
#include "templateset.h"

#include "safesave.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QStringList>

namespace TemplateSet {

namespace {

const char* const kBase = "template0.bmp";

// Per folder awaiting a resample, the old files besides the base template.
QHash<QString, QStringList>& pending()
{
    static QHash<QString, QStringList> folders;
    return folders;
}

QString key(const QString& folder)
{
    // "stage1/" and "./stage1" give the same key, so both reach one entry.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QStringList templateFiles(const QDir& dir)
{
    // The pattern takes any file name starting with "template", not only .bmp ones.
    return dir.entryList({QStringLiteral("template*")}, QDir::Files, QDir::Name);
}

bool removeFiles(QDir dir, const QStringList& names)
{
    bool all = true;
    for (const QString& name : names) {
        // A file already gone is not a failure.
        if (dir.exists(name) && !dir.remove(name)) {
            qWarning().noquote() << "template" << dir.filePath(name) << "could not be deleted";
            all = false;
        }
    }
    return all;
}

} // namespace

void keepUntilResampled(const QString& folder)
{
    QStringList old = templateFiles(QDir(folder));
    // The base is left out because the new base replaces it by rename rather than by deletion.
    old.removeAll(QLatin1String(kBase));
    pending().insert(key(folder), old);
}

bool removeAll(const QString& folder)
{
    pending().remove(key(folder));
    const QDir dir(folder);
    return removeFiles(dir, templateFiles(dir));
}

bool save(const QString& folder, int slot, const QImage& image, QString* error)
{
    const QDir dir(folder);
    const QString name = QStringLiteral("template%1.bmp").arg(slot);
    if (!SafeSave::writeImage(dir.filePath(name), image, "BMP", error))
        return false;
    auto it = pending().find(key(folder));
    if (it == pending().end())
        return true;
    if (slot != 0) {
        // A template of the new set, not one of the old.
        it->removeAll(name);
        return true;
    }
    const QStringList old = *it;
    pending().erase(it);
    // A file that cannot be deleted is only logged; save still succeeds because its own file was
    // written.
    removeFiles(dir, old);
    return true;
}

} // namespace TemplateSet
