#pragma once
// Copies and removals of folder trees with Qt's file functions, with no
// command interpreter in between, so that any name is only ever a name.
#include <QString>

namespace FileTree {

// Copies `source` (a file or a folder with everything below it) to `target`,
// which must not exist yet. A file is copied as it was when its copy began
// (a file that grows meanwhile, a log, keeps only its later bytes back) and
// checked against that size.
// Symbolic links are copied as the files they point to; links to folders
// (a loop cannot recurse without end) and to nothing are skipped. False, with the first fault
// in `error`, when anything could not be read, written or created; what was
// copied until then stays.
bool copy(const QString& source, const QString& target, QString* error = nullptr);

// Removes a file or a folder tree; true when nothing is left at `path`.
bool remove(const QString& path);

// True when `path` lies inside folder `root` (after resolving "." and "..",
// and symbolic links where they exist), and is not `root` itself.
bool isInside(const QString& path, const QString& root);

} // namespace FileTree
