#pragma once
// The small text files beside "PARAM.db": the current parameter group in
// "sysadd.txt" and the IO lamp names in "name.txt".
#include <QString>

namespace ParamFiles {

// The parameter-group number kept in "sysadd.txt" (a decimal and a newline).
// A missing file is created holding "0" (no newline) and gives 0; an
// unreadable number gives 0. The number is bounded to the groups that exist
// (sub-folders of groupDir): anything outside 0..count-1 gives 0, so no caller
// can index the group list with a stray value.
int loadParaGroupIndex(const QString& path = QStringLiteral("sysadd.txt"),
                       const QString& groupDir = QStringLiteral("paraGroup"));
// Replaces "sysadd.txt" with the number and a newline; false when it could not.
bool saveParaGroupIndex(int index, const QString& path = QStringLiteral("sysadd.txt"));
int paraGroupCount(const QString& groupDir = QStringLiteral("paraGroup"));

// Names under the four input and four output lamps: the lines of "name.txt"
// (UTF-8; a missing line gives an empty name) or, without that file, the
// message-table names of the machine mode in the given language.
void loadLampNames(QString names[8], int machineMode, int language,
                   const QString& path = QStringLiteral("name.txt"));

} // namespace ParamFiles
