#pragma once
// What the thermal cameras share of the network SDK: its initialisation,
// counted so that one camera giving up never tears the SDK down under another,
// and the login.
#include "hcnetsdkapi.h"

#include <QByteArray>

// Initialises the SDK on the first reference; false when it could not.
bool HkSdkAcquire();
// Cleans the SDK up when the last reference goes.
void HkSdkRelease();
int HkSdkReferences();

// The login password of the thermal cameras: MOULDPANEL_HK_PASSWORD, else the
// first line of "hkpassword.txt" in the working folder, else the cameras'
// factory password. Never logged.
QByteArray HkCameraPassword();
// Logs in to the camera at address as "admin" on port 8000; the user handle
// or a negative number (the SDK's last error then tells why).
int HkLogin(const char* address, HkDeviceRecord& device);
