#pragma once
// Files between the panel and a USB disk (the folder FindAU gives).
//
// Export: the working folder is copied whole into "<disk>/<stamp>/bin-AOI"
// (stamp "yyyy-MM-dd_hh.mm.ss"); every file is checked after its copy. Only
// after a complete copy are the raw frames of "./originalimage/cammer<c><d>"
// that the copy holds deleted; a copy that failed part way (disk full, disk
// pulled) leaves every file of the panel as it was, and what it wrote on the
// disk is removed again.
//
// Update: the package chosen on the disk is placed in the working folder as
// "newupdate.tar.gz", "newupdate.tar.xz" or "newupdate.rar" (by the kind its
// name shows, letter case counting), through a temporary file and one rename,
// so a failed copy leaves no half package for the start-up to install. The
// panel's autologin unit and account file, when both lie in "/root/bin-AOI",
// go into "/etc" through the process facility with argument lists; the
// account file only when it is a sound one, and by a rename over the old one.
#include <QString>

namespace UsbTransfer {

inline const QString kGettyUnit = QStringLiteral("getty@tty1.service");

// The export folder name of a moment.
QString exportStamp();

// Exports into `disk`; the copy's folder in `copied`. False, with the reason,
// when the copy is not complete (the raw frames then stay, and the folder
// made on the disk is removed: whether it is gone, the caller can see).
bool exportData(const QString& disk, const QString& stamp, int cameras, int stages, QString* copied = nullptr,
                QString* error = nullptr);

// The package name for a chosen file name, or "" when it is none of the kinds.
QString packageName(const QString& chosenPath);

// Copies the chosen file into the working folder as `package`.
bool placePackage(const QString& chosenPath, const QString& package, QString* error = nullptr);

// An account file that can be put in place: text lines of seven ":" fields,
// with a "root" entry of user number 0.
bool soundAccountFile(const QString& path);

// Copies the autologin unit and the account file into "/etc" when both lie
// in the panel's program folder (see above).
void installSystemFiles();

} // namespace UsbTransfer
