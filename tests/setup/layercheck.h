#pragma once
// The layer table of a source tree's README, and what of each folder breaks
// it: an include of a header that lives in a folder the table does not allow
// the including folder (quoted or angle-bracket, by its name alone, by a path
// below the tree or relative to the including file), and a link or include
// path to such a folder in the folder's CMake files (every call, not only
// the library's own: target_link_libraries, link_libraries,
// target_include_directories, include_directories). Subfolders belong to
// their folder. Qt's, OpenCV's, the system's and generated headers are no
// folder's; a header name found in two folders is left to the include path.
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class LayerCheck {
public:
    explicit LayerCheck(const QString& root);

    // Each folder of the table and the folders it may use.
    const QMap<QString, QStringList>& table() const { return allowed; }

    struct Include {
        QString file;   // below the folder
        QString header; // as the include names it
    };
    // Every include of the folder's sources; a file that cannot be read is
    // named with kUnreadable as its header.
    static constexpr const char* kUnreadable = "<unreadable>";
    QList<Include> includesOf(const QString& folder) const;
    // The folder a header included from `file` (below `folder`) lives in,
    // empty when it is no folder's or the include path decides.
    QString homeOf(const QString& folder, const Include& include) const;

    // "file->home/header" for each include the table refuses the folder,
    // "file: links home" and "file: includes from home" for each link and
    // include path, "file: unreadable" where a file could not be read.
    QStringList includeOffences(const QString& folder) const;
    QStringList linkOffences(const QString& folder) const;
    // Both, over every folder of the table.
    QStringList offences() const;

private:
    QString root;
    QMap<QString, QStringList> allowed;
    QMap<QString, QString> home; // header name -> its folder
    QSet<QString> twice;         // names found in more than one folder

    static QMap<QString, QStringList> readTable(const QString& readme);
    QStringList filesOf(const QString& folder, const QStringList& patterns) const;
};
