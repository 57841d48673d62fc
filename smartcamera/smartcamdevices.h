#pragma once
// Where smart cameras are looked for. Discovery broadcasts on every network of
// the machine, moves cameras to new addresses and sets their clocks, so it
// runs only on the panel (MOULDPANEL_ON_PANEL=1) or where a test has made its
// own network namespaces (MOULDPANEL_SMARTCAM_DISCOVERY=1). Anywhere else
// the cameras are the ones named in MOULDPANEL_SMARTCAM_CAMERAS, "ID@ADDRESS"
// separated by ';' (the fake cameras of the demo and the tests), and nothing
// is sent to find them.
#include <QList>
#include <QPair>
#include <QString>

namespace SmartCamDevices {
bool discoveryAllowed();
// The named cameras, as (device id, address) in the order given; entries with
// an id the protocol cannot carry or an address that is not IPv4 are left
// out with a log line.
QList<QPair<QString, QString>> configured();
} // namespace SmartCamDevices
