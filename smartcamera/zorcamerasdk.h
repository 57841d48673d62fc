#pragma once
// The smart camera as an SDK-style function interface: enumerate into device
// records, open a record to get a handle, act on the handle. Used from one
// thread (the GUI thread); requests wait in nested event loops of it.
//
// Codes: 0 success; -1 picture refused (image channel not connected); -2 the
// control or image channel is not connected; -5 Init: no control connection;
// -6 unknown handle; -12 the request failed (no answer in time, or nothing
// could be sent); any other value is the camera's own code for the parameter.
#include "zorcameradevinfo.h"

#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <opencv2/core.hpp>

class UDP_ACam_Client;

// The discovery client; made by the first ZorCameraSdkInit that may discover.
extern UDP_ACam_Client* ACam_Client;

// The most device records an enumeration writes.
constexpr int kZorMaxDevices = 12;

int ZorCameraSdkInit(int unused);
// count: in, the capacity of list (values outside 1..12 count as 12); out, the
// records written, in device-id order. Cameras beyond the capacity are logged.
int ZorCameraEnumerateDevice(tZorCameraDevInfo* list, int& count);
int ZorCameraInit(tZorCameraDevInfo* info, int unused1, int unused2, int& handle);
int ZorCameraUnInit(int handle);
int ZorCameraPlay(int handle);
int ZorCameraStop(int handle);
int ZorCameraSetHDR(int handle, int on);
int ZorCameraCommonCall(int handle, const char* name, char* out, unsigned int value);
int ZorCameraGetImageBuffer(int handle, cv::Mat& picture, QJsonObject& head, unsigned int timeoutMs);
int ZorCameraImageProcess(int handle, unsigned char* in, unsigned char* out, tZorFrameHead* head);
int ZorCameraRegisterImageCallBack(int handle, void (*callback)(cv::Mat, void*), void* user);
int ZorCameraRegisterConnectionStatusCallback(int handle, void (*callback)(unsigned int, unsigned int, void*),
                                              void* user);
// Asks the camera program to restart (discovery only): the command names no
// camera, so every camera of that camera's subnet restarts.
int ZorCameraRebootProcess(int handle);
int ZorCameraGetParams(int handle, const QStringList& names, QMap<QString, QVariant>& out, bool full);
int ZorCameraGetParam(int handle, const QString& name, QVariant& value, bool full);
int ZorCameraSetParams(int handle, const QMap<QString, QVariant>& params);
// The camera's code for "ispOutFormat" (0 taken), or -2 / -12 as the setters below.
int ZorCameraSetIspOutFormat(int handle, unsigned int format);
int ZorCameraSetExposureTime(int handle, double value);
int ZorCameraSetGamma(int handle, int value);
int ZorCameraSetSharpness(int handle, int value);
int ZorCameraSetContrast(int handle, int value);
int ZorCameraSetAnalogGain(int handle, double value);

// A picture as an image: 8-bit 3 channels (BGR) copied to RGB888, 4 channels
// and 1 channel sharing the matrix's pixels; anything else a null image.
QImage Mat2QImage(const cv::Mat& mat);
