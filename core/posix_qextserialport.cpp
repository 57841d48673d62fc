/*
 * Implements a serial port whose open and line settings go through QSerialPort, but whose reads
 * and writes use the raw descriptor with poll, ioctl, read and write. Line settings live in
 * current and are pushed to the device by apply, both on open and from each setter, so settings
 * made before open take effect when the port opens. A fatal descriptor error goes through lost,
 * which records the reason, logs it and closes the port. After that, isOpen is false, reads return
 * -1 and bytesAvailable returns 0.
 */
#include "posix_qextserialport.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QSerialPort>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

Posix_QextSerialPort::Posix_QextSerialPort(const QString& name, QueryMode queryMode) : QextSerialBase(name, queryMode)
{
}

Posix_QextSerialPort::~Posix_QextSerialPort()
{
    close();
}

bool Posix_QextSerialPort::open(QIODevice::OpenMode openMode)
{
    // Reopening first drops any previous device, and clears the reason and the device-missing flag
    // left by an earlier failure.
    close();
    error.clear();
    noDevice = false;
    auto p = std::make_unique<QSerialPort>(port);
    if (!p->open(openMode)) {
        error = p->errorString();
        // Qt tells a vanished name (ENOENT, ENODEV) and a hang-up (EIO) by
        // these two; a lock, a permission or a busy line is a refusal.
        noDevice = p->error() == QSerialPort::DeviceNotFoundError || p->error() == QSerialPort::ResourceError;
        return false;
    }
    // Detach from event processing: no notifier may read or write for us.
    p->moveToThread(nullptr);
    serial = std::move(p);
    // fd is the open marker: isOpen and every IO method test it rather than serial.
    fd = int(serial->handle());
    apply();
    return true;
}

void Posix_QextSerialPort::close()
{
    // The object no longer belongs to any thread, so whichever thread owns
    // the link may end it.
    serial.reset();
    fd = -1;
}

bool Posix_QextSerialPort::isOpen() const
{
    return fd >= 0;
}

void Posix_QextSerialPort::apply()
{
    if (!serial)
        return;
    serial->setBaudRate(qint32(current.BaudRate));
    serial->setDataBits(QSerialPort::DataBits(current.DataBits));
    // The tables are indexed by the stored setting's value, so parity 0, 1, 2 means none, odd,
    // even, and flow 0, 1, 2 means none, hardware, software.
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity};
    serial->setParity(parities[current.Parity]);
    // Any stop-bit setting other than STOP_2 gives one stop bit.
    serial->setStopBits(current.StopBits == STOP_2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    static const QSerialPort::FlowControl flows[] = {QSerialPort::NoFlowControl, QSerialPort::HardwareControl,
                                                     QSerialPort::SoftwareControl};
    serial->setFlowControl(flows[current.FlowControl]);
    // A rejected setting only leaves its text in error; apply reports nothing to its caller.
    if (serial->error() != QSerialPort::NoError)
        error = serial->errorString();
}

void Posix_QextSerialPort::setBaudRate(BaudRateType rate)
{
    current.BaudRate = rate;
    apply();
}

void Posix_QextSerialPort::setDataBits(DataBitsType bits)
{
    current.DataBits = bits;
    apply();
}

void Posix_QextSerialPort::setParity(ParityType parity)
{
    current.Parity = parity;
    apply();
}

void Posix_QextSerialPort::setStopBits(StopBitsType bits)
{
    current.StopBits = bits;
    apply();
}

void Posix_QextSerialPort::setFlowControl(FlowType flow)
{
    current.FlowControl = flow;
    apply();
}

void Posix_QextSerialPort::setTimeout(long millisec)
{
    // Only write uses the time-out, so nothing is pushed to the device.
    current.Timeout_Millisec = millisec;
}

void Posix_QextSerialPort::lost(const QString& why)
{
    error = why;
    qWarning().noquote() << "serial port" << port << "lost:" << why;
    close();
}

qint64 Posix_QextSerialPort::bytesAvailable()
{
    if (fd < 0)
        return 0;
    pollfd pfd{fd, POLLIN, 0};
    // A zero time-out makes poll a non-blocking check for an error, a hang-up or a closed
    // descriptor before the bytes are counted.
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        lost(pfd.revents & POLLNVAL ? "descriptor closed" : "device hung up");
        return 0;
    }
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) < 0) {
        lost(QString::fromLocal8Bit(strerror(errno)));
        return 0;
    }
    return n;
}

qint64 Posix_QextSerialPort::read(char* data, qint64 maxSize)
{
    if (fd < 0)
        return -1;
    if (maxSize <= 0)
        return 0;
    const ssize_t n = ::read(fd, data, size_t(maxSize));
    if (n >= 0)
        return n;
    // No data yet, or an interrupted call, is not a failure: the result is 0 bytes and the port
    // stays open.
    if (errno == EAGAIN || errno == EINTR)
        return 0;
    lost(QString::fromLocal8Bit(strerror(errno)));
    return -1;
}

qint64 Posix_QextSerialPort::write(const char* data, qint64 size)
{
    if (fd < 0) {
        error = "port not open";
        return -1;
    }
    // One deadline covers the whole call rather than each wait; a negative time-out becomes 0,
    // which lets poll check for room only once.
    const QDeadlineTimer deadline(qMax(0L, current.Timeout_Millisec));
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // A return of 0 matches none of these tests and falls through to the wait below, as EAGAIN
        // does.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            lost(QString::fromLocal8Bit(strerror(errno)));
            return -1;
        }
        // The output buffer is full: wait for room until the time-out.
        pollfd pfd{fd, POLLOUT, 0};
        if (::poll(&pfd, 1, int(deadline.remainingTime())) <= 0) {
            error = "write timed out";
            // Returns the partial count: of 100 bytes, if 64 went out before the deadline, the
            // result is 64 and error says the write timed out.
            return done;
        }
    }
    return done;
}
