#pragma once
// Parameter groups on disk: "./paraGroup/<name>/" holds a copy of "PARAM.db"
// and of the template folders "cammer<c><d>" (camera and stage from 1).
// "default" is the factory set (the start-up repair and the factory reset
// take their files from it).
//
// Names are typed by the operator and become folder names, so only a safe
// set is accepted: letters of any script, digits, "_", "-" and "."; not
// beginning with "." nor holding ".."; at most 64 characters. Every file operation is done
// with Qt's file functions inside the working folder.
//
// A backup or restore first copies everything into a hidden staging folder
// and only then moves it into place, so a failed copy (full disk, missing
// file) changes nothing; "PARAM.db" is replaced by one rename, so the working
// folder always has a whole one.
#include <QString>
#include <QStringList>

namespace ParaGroups {

inline const QString kFolder = QStringLiteral("paraGroup");
inline const QString kFactory = QStringLiteral("default");
inline const QString kParamFile = QStringLiteral("PARAM.db");

bool validName(const QString& name);

// The groups: the sub-folders of "./paraGroup", sorted by name.
QStringList list();

// The template folder names of the working state, "cammer11" ... in the
// order camera, then stage.
QStringList templateFolders(int cameras, int stages);

// Saves the working "PARAM.db" and template folders as group `name`, over an
// existing group of that name. False, with the reason, when the name is not
// valid or a copy failed; the group is then as it was.
bool backup(const QString& name, int cameras, int stages, QString* error = nullptr);

// Step 1 of a restore: copies group `name` whole into the staging folder
// and checks that it holds "PARAM.db". Nothing of the working state changes.
bool stageRestore(const QString& name, QString* error = nullptr);
// Step 2, after the databases were closed: moves the staged files into the
// working folder (the template folders of the working state that the group
// lacks go too). On failure everything moved is put back.
bool commitRestore(int cameras, int stages, QString* error = nullptr);
// Drops a staged restore.
void dropRestore();
// The "PARAM.db" of the staged restore, for changes before it is committed.
QString stagedParamFile();

// Deletes group `name`. Refused for "default", for `inUse` (the current
// group) and for names that are not valid.
bool remove(const QString& name, const QString& inUse, QString* error = nullptr);

} // namespace ParaGroups
