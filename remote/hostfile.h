#pragma once
// Writing the host's own files (card files under "/etc/netplan"): through
// MOULDPANEL_ROOT, never under the host's /etc off the panel, and atomically,
// so that a power cut leaves the old file or the new one, never a part.
#include <QByteArray>
#include <QString>

namespace HostFile {

// Replaces the file at `platformAbsolutePath` (an absolute path of the panel,
// resolved through PanelProcess::platformPath) with `bytes`: written to a
// temporary file in the same folder, flushed to the disk, given `mode`
// (for instance 0600), then renamed over the old file. Off the panel a
// target under /etc is only recorded ("write <path>") and counts as done.
// False, with the old file untouched, when any step fails.
bool replace(const QString& platformAbsolutePath, const QByteArray& bytes, int mode = 0644, QString* error = nullptr);

// Removes the file (resolved as above); off the panel a target under /etc is
// only recorded ("rm -f <path>"). True when it is gone or was never there.
bool remove(const QString& platformAbsolutePath);

} // namespace HostFile
