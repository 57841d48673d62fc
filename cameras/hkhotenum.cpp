/*
 * Finds the thermal cameras and holds the enumeration's shared tables. HotHikCameraEnumDevice
 * takes an SDK reference, copies up to 16 local addresses into cIP, and calls GetDVRUserID for
 * each one. GetDVRUserID logs in to address .64 of the subnet named by that address's third
 * number, copies the serial number and address into the record, and logs out again.
 */
#include "hkhotenum.h"

#include "hksdk.h"

#include <QDebug>
#include <cstring>

char cIP[16][16];
int pValidNum = 0;
int pEnableBind = 0;
QMap<int, QPair<int, int>> gResolutionMap;

void initHikHotResolutionMap()
{
    gResolutionMap.insert(1, qMakePair(352, 288));
    gResolutionMap.insert(3, qMakePair(704, 576));
    gResolutionMap.insert(12, qMakePair(384, 288));
    gResolutionMap.insert(19, qMakePair(1280, 720));
    gResolutionMap.insert(76, qMakePair(640, 512));
}

bool GetDVRUserID(int i, cameraInfo& record)
{
    if (i < 0 || i >= 16)
        return false;
    NET_DVR_SetValidIP(unsigned(i), 0);
    const QList<QByteArray> fields = QByteArray(cIP[i], int(qstrnlen(cIP[i], 16))).split('.');
    bool ok = false;
    const int third = fields.size() > 2 ? fields.at(2).toInt(&ok) : 0;
    const QByteArray address = QByteArray("192.168.") + QByteArray::number(ok ? third : 0) + ".64";
    HkDeviceRecord device;
    const int user = HkLogin(address.constData(), device);
    if (user < 0) {
        qDebug("Login DVR failed ... LastError[%d]\n", int(NET_DVR_GetLastError()));
        return false;
    }
    std::memset(record.serialNB, 0, sizeof record.serialNB);
    std::memcpy(record.serialNB, device.bytes + HK_DEVICE_SERIAL, HK_DEVICE_SERIAL_SIZE);
    record.serialNB[HK_DEVICE_SERIAL_SIZE] = '\0';
    std::memset(record.ip, 0, sizeof record.ip);
    qstrncpy(record.ip, address.constData(), sizeof record.ip);
    NET_DVR_Logout(user);
    return true;
}

bool HotHikCameraEnumDevice(QList<cameraInfo>& list, int& found)
{
    found = 0;
    if (!HkSdkAcquire())
        return false;
    char addresses[16][16];
    std::memset(addresses, 0, sizeof addresses);
    unsigned int valid = 1;
    if (!NET_DVR_GetLocalIP(addresses, &valid, &pEnableBind)) {
        qDebug() << "local addresses unavailable, error" << NET_DVR_GetLastError();
        HkSdkRelease();
        return false;
    }
    // cIP has 16 rows, so a larger count from the SDK is cut to 16.
    pValidNum = int(qMin(valid, 16u));
    std::memcpy(cIP, addresses, sizeof cIP);
    for (int i = 0; i < pValidNum; ++i) {
        cameraInfo record;
        if (!GetDVRUserID(i, record))
            continue;
        record.iid = QStringLiteral("HKHotCamera_IID");
        // Indices count only the cameras that answered: if addresses 0 and 2 answer, they get 0
        // and 1.
        record.index = found++;
        list.append(record);
    }
    // Cameras found keep the SDK; with none it is let go again.
    if (found == 0)
        HkSdkRelease();
    return true;
}
