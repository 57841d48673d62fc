#pragma once
// Camera serial numbers in table sysparam of "SN.db": rows "serialNB0" to
// "serialNB7", value the serial number text, "0" meaning none.
#include <QSqlDatabase>

namespace SerialStore {

constexpr int kCameras = 8;
constexpr int kSerialBytes = 100; // NUL-terminated Latin-1

// Copies every stored serial number of 9 to 99 characters into its entry and
// returns how many there were; other values leave their entry unchanged. A
// missing row sets its entry to "0" and is inserted holding "0".
int load(QSqlDatabase db, char serials[kCameras][kSerialBytes]);

// Writes the eight entries in one transaction (bound values, a missing row is
// created). False, with the reason in the log, when nothing was committed.
bool save(QSqlDatabase db, const char serials[kCameras][kSerialBytes]);

} // namespace SerialStore
