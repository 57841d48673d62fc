/*
 * Builds the list of available cameras from each enabled family's prototype and orders it by the
 * serial numbers stored per camera position. It creates drivers through those prototypes and saves
 * the positions' serial numbers to the database. CheckCameraID enumerates through registerFamily
 * and then runs sortCamera. CreateCamera relies on the prototypes that registerFamily left in
 * cameraInterfaceMap.
 */
#include "cameraregistry.h"

#include "camerainterface.h"
#include "cammerwidgetbase.h"
#include "hkhotcamera.h"
#include "main.h"
#include "mindcamera.h"
#include "mojuwizardbase.h"
#include "myzorcamera.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>

namespace {

// The prototype is stored even when it found no cameras, so CreateCamera can still resolve its
// IID; only families with cameras get a tally.
int registerFamily(CameraInterface* prototype)
{
    const QList<cameraInfo> found = prototype->FindCameras();
    cameraList.append(found);
    if (!found.isEmpty()) {
        cameraTypeInfo tally;
        tally.iid = prototype->getIID();
        tally.count = found.size();
        cameraTypeList.append(tally);
    }
    cameraInterfaceMap.insert(prototype->getIID(), prototype);
    return 1;
}

QByteArray text(const char* bytes, int size)
{
    // A serial field may fill its whole array without a terminating NUL; qstrnlen stops at size,
    // so the text never reads past the field.
    return QByteArray(bytes, int(qstrnlen(bytes, uint(size))));
}

} // namespace

int findHikHotCamera()
{
    return registerFamily(new HKHotCamera);
}

int findMindCamera()
{
    return registerFamily(new MindCamera);
}

int findZorCamera()
{
    return registerFamily(new MyZorCamera);
}

void CheckCameraID()
{
    cameraTypeList.clear();
    if (gUseCameraType & kCameraTypeThermal)
        findHikHotCamera();
    if (gUseCameraType & kCameraTypeMind)
        findMindCamera();
    if (gUseCameraType & kCameraTypeSmart)
        findZorCamera();
    if (!cameraList.isEmpty())
        sortCamera();
}

void sortCamera()
{
    // Working from position 8 down makes position 1's move the last, leaving it in front. With
    // gSerialNB[0] = "A" and gSerialNB[1] = "B", k = 1 puts B first, then k = 0 puts A ahead of
    // it: A, B, rest.
    for (int k = kMaxCameras - 1; k >= 0; --k) {
        const QByteArray stored = text(gSerialNB[k], sizeof gSerialNB[k]);
        if (stored.isEmpty())
            continue; // nothing stored (not even "0")
        QList<cameraInfo> moved, rest;
        for (const cameraInfo& c : qAsConst(cameraList))
            (text(c.serialNB, sizeof c.serialNB) == stored ? moved : rest).append(c);
        // Each match is put at the front in turn, so the last found leads.
        std::reverse(moved.begin(), moved.end());
        cameraList = moved + rest;
    }
}

int getCameraTypeCount(QString iid)
{
    for (const cameraTypeInfo& t : qAsConst(cameraTypeList))
        if (t.iid == iid)
            return t.count;
    return 0;
}

CameraInterface* CreateCamera(const cameraInfo& info)
{
    CameraInterface* prototype = cameraInterfaceMap.value(info.iid, nullptr);
    return prototype ? prototype->CreateNewCamera(info) : nullptr;
}

bool SaveSN(int reset)
{
    // Every position starts as "0", so a position that no view claims is written as "0".
    for (auto& entry : gSerialNB) {
        std::memset(entry, 0, sizeof entry);
        std::strcpy(entry, "0");
    }
    const int views = qBound(0, numCamera, kMaxCameras);
    if (reset == 0 && gpWin) {
        for (int v = 0; v < views; ++v) {
            const CammerWidgetBase* view = gpWin->cameraViews[v];
            const int slot = gCamNO[v];
            if (!view)
                continue;
            if (slot < 0 || slot >= kMaxCameras) {
                qWarning() << "camera view" << v << "has position number" << slot << "; its serial number is not stored";
                continue;
            }
            std::memcpy(gSerialNB[slot], view->cameraIdentity, sizeof gSerialNB[slot]);
            // The copy fills the whole field, so the last byte is forced to NUL to keep the field
            // a terminated string.
            gSerialNB[slot][sizeof gSerialNB[slot] - 1] = '\0';
        }
    }
    if (!gpWin) {
        qWarning() << "serial numbers not saved: no main window";
        return false;
    }
    bool all = true;
    QSqlQuery& query = gpWin->snQuery;
    for (int k = 0; k < kMaxCameras; ++k) {
        const QString value = QString::fromLatin1(text(gSerialNB[k], sizeof gSerialNB[k]));
        // Bound values: a serial number comes from the device and may hold a quote.
        query.prepare("update sysparam set value=? where name=?");
        query.addBindValue(value);
        query.addBindValue(QString("serialNB%1").arg(k));
        // A statement that succeeds but changes no row, because the serialNB row is missing, still
        // counts as a failure.
        const bool ok = query.exec() && query.numRowsAffected() > 0;
        if (!ok) {
            all = false;
            qWarning() << "serial number of position" << k + 1 << "not saved:"
                       << (query.lastError().isValid() ? query.lastError().text() : QString("no row serialNB%1").arg(k));
        }
        // k is a position here, not a view index, so records go to positions 1 through numCamera.
        if (k < views && ok)
            gpWin->InsertRecord(QString("Save SN %1: %2").arg(k + 1).arg(value));
    }
    return all;
}
