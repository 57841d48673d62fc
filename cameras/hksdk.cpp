/*
 * Keeps one process-wide count of SDK users under a mutex. The first HkSdkAcquire initialises the
 * SDK and the last HkSdkRelease cleans it up. A failed initialisation leaves the count at zero, so
 * a later acquire tries again. HkLogin fills a login record with the address, port, user and the
 * password from HkCameraPassword, then logs in.
 */
#include "hksdk.h"

#include "hkrecord.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex refLock;
int references = 0;
} // namespace

bool HkSdkAcquire()
{
    QMutexLocker g(&refLock);
    if (references == 0 && !NET_DVR_Init()) {
        qWarning() << "thermal camera SDK could not be initialised, error" << NET_DVR_GetLastError();
        return false;
    }
    ++references;
    return true;
}

void HkSdkRelease()
{
    QMutexLocker g(&refLock);
    // A release without a matching acquire is ignored, so the count never goes negative and
    // cleanup runs once.
    if (references <= 0)
        return;
    if (--references == 0)
        NET_DVR_Cleanup();
}

int HkSdkReferences()
{
    QMutexLocker g(&refLock);
    return references;
}

QByteArray HkCameraPassword()
{
    // The cameras leave the factory with this login; an installation that
    // changed it says so in the environment or in the operator's file.
    static const char kFactoryPassword[] = "qrst7395";
    QByteArray password = qgetenv("MOULDPANEL_HK_PASSWORD");
    if (password.isEmpty()) {
        QFile f("hkpassword.txt");
        if (f.open(QIODevice::ReadOnly))
            password = f.readLine().trimmed();
    }
    if (password.isEmpty())
        password = kFactoryPassword;
    // One byte is kept free for the terminator that qstrncpy writes into the login record.
    return password.left(HK_LOGIN_PASSWORD_SIZE - 1);
}

int HkLogin(const char* address, HkDeviceRecord& device)
{
    HkLoginRecord login {};
    qstrncpy(reinterpret_cast<char*>(login.bytes) + HK_LOGIN_ADDRESS, address, HK_LOGIN_ADDRESS_SIZE);
    hkPut<quint16>(login.bytes, HK_LOGIN_PORT, 8000);
    qstrncpy(reinterpret_cast<char*>(login.bytes) + HK_LOGIN_USER, "admin", HK_LOGIN_USER_SIZE);
    const QByteArray password = HkCameraPassword();
    qstrncpy(reinterpret_cast<char*>(login.bytes) + HK_LOGIN_PASSWORD, password.constData(), HK_LOGIN_PASSWORD_SIZE);
    std::memset(&device, 0, sizeof device);
    const int user = NET_DVR_Login_V40(&login, &device);
    // The record held the password; it is wiped as soon as the SDK has used it.
    std::memset(&login, 0, sizeof login);
    return user;
}
