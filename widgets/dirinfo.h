#pragma once
// Directory listings for the remote file views. Both read the file system
// directly; no shell is involved, so any path is safe.
#include <QString>

// Names of the subdirectories of `path`, each followed by ';' ("" for none).
QString getProDirInfo(const QString& path);
// The recursive listing of `path` as an indented JSON object: one member per
// directory ("." for `path` itself, "./sub" below it) holding its entries as
// a text, one per line after a leading line break. Empty when nothing is listed.
QString getStrDirInfo(const QString& path);
