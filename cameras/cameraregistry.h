#pragma once
// The camera registry: asks each enabled camera family for its cameras,
// collects them in cameraList, orders that list by the serial numbers stored
// for camera positions 1 to 8 (gSerialNB), keeps one prototype per family in
// cameraInterfaceMap and makes the driver objects of the camera views. GUI
// thread only. The registry's data (cameraList, cameraTypeList,
// cameraInterfaceMap, gUseCameraType, gSerialNB, gCamNO) lives in main.h.
#include "camerainfo.h"

#include <QString>

class CameraInterface;

// Families selected by gUseCameraType.
constexpr int kCameraTypeThermal = 0x10;
constexpr int kCameraTypeMind = 0x04;
constexpr int kCameraTypeSmart = 0x80;

// Empties cameraTypeList, enumerates the families selected by gUseCameraType
// in the order thermal, GigE, smart camera (appending to cameraList, which is
// not emptied) and orders the list by the stored serial numbers.
void CheckCameraID();
// Each makes its family's prototype, appends the family's cameras to
// cameraList, their tally to cameraTypeList when there are any, and stores
// the prototype in cameraInterfaceMap. Always 1.
int findHikHotCamera();
int findMindCamera();
int findZorCamera();
// For k = 7 down to 0 moves the cameras whose serial number is gSerialNB[k]
// to the front: the camera of position 1 first, then 2, ..., then the rest in
// enumeration order. Among cameras of one serial number the later found comes first.
void sortCamera();
// The count of the first cameraTypeList entry of that family, 0 when none.
int getCameraTypeCount(QString iid);
// A new driver object for the camera, from the prototype registered for its
// family; null when no family registered it. The camera view's CreateCamera.
CameraInterface* CreateCamera(const cameraInfo& info);
// Writes the serial numbers of the camera positions to "SN.db": with reset 1
// all eight become "0"; with reset 0 the identity of each camera view v below
// numCamera goes to position gCamNO[v] (0..7; other numbers are skipped) and
// the positions nobody chose become "0". Each position below numCamera whose
// row was written gets the record "Save SN %1: %2". False when a row could
// not be written.
bool SaveSN(int reset);
