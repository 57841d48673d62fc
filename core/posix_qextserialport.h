#pragma once
// A serial port on a POSIX device, built on Qt SerialPort.
//
// Qt SerialPort opens the device (lock file, exclusive access, raw mode with
// CLOCAL so a line without carrier never blocks) and applies the line
// settings. Once open, the port is taken out of Qt's event processing: the
// IO poller reads on its own thread, and a read notifier left on the thread
// that opened the port would otherwise pull bytes into Qt's buffer behind the
// poller's back. Reads and writes then go straight to the descriptor, so any
// single thread may poll the port.
#include "qextserialbase.h"

#include <memory>

class QSerialPort;

class Posix_QextSerialPort : public QextSerialBase {
public:
    explicit Posix_QextSerialPort(const QString& name, QueryMode queryMode = Polling);
    ~Posix_QextSerialPort() override;

    bool open(QIODevice::OpenMode openMode) override;
    void close() override;
    bool isOpen() const override;

    void setBaudRate(BaudRateType rate) override;
    void setDataBits(DataBitsType bits) override;
    void setParity(ParityType parity) override;
    void setStopBits(StopBitsType bits) override;
    void setFlowControl(FlowType flow) override;
    void setTimeout(long millisec) override;

    qint64 bytesAvailable() override;
    qint64 read(char* data, qint64 maxSize) override;
    qint64 write(const char* data, qint64 size) override;
    int descriptor() const override { return fd; }

private:
    void apply();
    void lost(const QString& why);

    std::unique_ptr<QSerialPort> serial;
    int fd = -1;
};
