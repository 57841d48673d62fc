#pragma once
// Enumeration of the thermal network cameras: one camera is looked for at
// "192.168.<n>.64" on each local IPv4 subnet, n being the third number of the
// local address.
#include "camerainfo.h"

#include <QList>
#include <QMap>
#include <QPair>

// The local addresses of the latest enumeration, NUL-terminated texts.
extern char cIP[16][16];
extern int pValidNum;
extern int pEnableBind;
// The camera's resolution code to (width, height).
extern QMap<int, QPair<int, int>> gResolutionMap;

// Fills gResolutionMap: 1 352x288, 3 704x576, 12 384x288, 19 1280x720, 76 640x512.
void initHikHotResolutionMap();
// Probes every local subnet and appends a record per camera that answered
// (index = position among those found); false when the local addresses
// could not be read. When cameras were found the SDK stays initialised and
// the caller owns one reference (HkSdkRelease); otherwise it is let go again.
bool HotHikCameraEnumDevice(QList<cameraInfo>& list, int& found);
// Probes the subnet of local address i; true with serial number and address
// filled when a camera logged in.
bool GetDVRUserID(int i, cameraInfo& record);
