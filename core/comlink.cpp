#include "comlink.h"

#include "main.h"
#include "posix_qextserialport.h"
#include "process.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

int gRetryMs = 3000;
// A device whose name is there but that answered the last attempt as gone
// (hung up) is in the middle of vanishing or coming back: it is tried again
// this soon, not after the retry interval meant for one that refuses.
constexpr int kNoDeviceRetryMs = 50;
QElapsedTimer gLastAttempt;
// True while an outage has been reported and not yet ended.
bool gOutageReported = false;
// Whether the device was there at the last attempt to open it.
bool gPresentAtAttempt = true;
// Whether the last attempt found its name but no device behind it.
bool gNoDeviceAtAttempt = false;

void reportOutage()
{
    if (gOutageReported)
        return;
    gOutageReported = true;
    qWarning().noquote() << "IO initialization failed: serial device" << gpCom->portName()
                         << "cannot be used:" << gpCom->errorString() << "- retrying every" << gRetryMs << "ms";
    emit ComStatus()->failed(gpCom->portName(), gpCom->errorString());
}

} // namespace

ComLinkStatus* ComStatus()
{
    static ComLinkStatus status;
    return &status;
}

void ComInit()
{
    ComInit(PanelProcess::serialDevice(gisCOM));
}

bool ComInit(const QString& device)
{
    ComStatus();
    delete gpCom;
    gpCom = new Posix_QextSerialPort(device, QextSerialBase::Polling);
    gOutageReported = false;
    gLastAttempt.start();
    gPresentAtAttempt = QFileInfo::exists(device);
    gpCom->open(QIODevice::ReadWrite);
    gNoDeviceAtAttempt = !gpCom->isOpen() && gpCom->openFoundNoDevice();
    gpCom->setBaudRate(BAUD115200);
    gpCom->setDataBits(DATA_8);
    gpCom->setParity(PAR_NONE);
    gpCom->setStopBits(STOP_1);
    gpCom->setFlowControl(FLOW_OFF);
    gpCom->setTimeout(1);
    if (!gpCom->isOpen()) {
        reportOutage();
        return false;
    }
    qInfo().noquote() << "IO board link on" << device;
    return true;
}

bool ComIsOpen()
{
    return gpCom && gpCom->isOpen();
}

bool ComRetryOpen()
{
    if (!gpCom)
        return false;
    if (gpCom->isOpen())
        return true;
    // A port that was open and got lost is a new outage, and its device
    // hung up under it.
    if (!gOutageReported)
        gNoDeviceAtAttempt = true;
    reportOutage();
    // A device that vanished (a USB adapter pulled out) is looked for at the
    // poller's pace and opened the moment it is back: meanwhile the board
    // keeps the last word it was sent, which may be a release. One that is
    // there and refuses to open is tried again after the retry interval. A
    // name without a device behind it (the open hung up: the node of a
    // pulled adapter not yet removed, a line whose other end is gone or not
    // yet ready) counts as vanished, tried again after a short pause.
    const bool present = QFileInfo::exists(gpCom->portName());
    const bool reappeared = present && !gPresentAtAttempt;
    if (!present)
        gPresentAtAttempt = false;
    const int waitMs = gNoDeviceAtAttempt ? qMin(gRetryMs, kNoDeviceRetryMs) : gRetryMs;
    if (!present || (!reappeared && gLastAttempt.isValid() && gLastAttempt.elapsed() < waitMs))
        return false;
    gLastAttempt.start();
    gPresentAtAttempt = true;
    if (!gpCom->open(QIODevice::ReadWrite)) {
        gNoDeviceAtAttempt = gpCom->openFoundNoDevice();
        return false;
    }
    gNoDeviceAtAttempt = false;
    gOutageReported = false;
    qInfo().noquote() << "IO board link open again on" << gpCom->portName();
    emit ComStatus()->opened(gpCom->portName());
    return true;
}

void ComSetRetryInterval(int ms)
{
    gRetryMs = qMax(0, ms);
}

unsigned char calcLRC(const unsigned char* data, unsigned short length)
{
    unsigned char sum = 0;
    for (unsigned short i = 0; i < length; ++i)
        sum = static_cast<unsigned char>(sum + data[i]);
    return sum;
}

void ComFrame(int command, int value, unsigned char frame[kComFrameSize])
{
    frame[0] = kFrameStart;
    frame[1] = static_cast<unsigned char>(command & 0xFF);
    frame[2] = static_cast<unsigned char>(value & 0xFF);
    frame[3] = static_cast<unsigned char>((value >> 8) & 0xFF);
    frame[4] = calcLRC(frame, 4);
    frame[5] = kFrameEnd;
}

bool ComSend(int command, int value)
{
    if (!ComIsOpen())
        return false;
    unsigned char frame[kComFrameSize];
    ComFrame(command, value, frame);
    return gpCom->write(reinterpret_cast<const char*>(frame), kComFrameSize) == kComFrameSize;
}
