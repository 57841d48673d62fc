#pragma once
// The serial-port interface the IO-board link is written against. Only what
// the link uses is here: a named port in polling mode, opened for reading and
// writing, its line settings, and non-blocking reads and writes.
#include <QIODevice>
#include <QString>

enum BaudRateType { BAUD9600 = 9600, BAUD19200 = 19200, BAUD38400 = 38400, BAUD57600 = 57600, BAUD115200 = 115200 };
enum DataBitsType { DATA_5 = 5, DATA_6 = 6, DATA_7 = 7, DATA_8 = 8 };
enum ParityType { PAR_NONE, PAR_ODD, PAR_EVEN };
enum StopBitsType { STOP_1, STOP_2 };
enum FlowType { FLOW_OFF, FLOW_HARDWARE, FLOW_XONXOFF };

struct PortSettings {
    BaudRateType BaudRate = BAUD9600;
    DataBitsType DataBits = DATA_8;
    ParityType Parity = PAR_NONE;
    StopBitsType StopBits = STOP_1;
    FlowType FlowControl = FLOW_OFF;
    long Timeout_Millisec = 10;
};

class QextSerialBase {
public:
    // Polling: the owner asks how many bytes wait and reads them; nothing is
    // read behind its back. This is the only mode the link uses.
    enum QueryMode { Polling, EventDriven };

    QextSerialBase(const QString& name, QueryMode queryMode) : port(name), mode(queryMode) {}
    virtual ~QextSerialBase() = default;
    QextSerialBase(const QextSerialBase&) = delete;
    QextSerialBase& operator=(const QextSerialBase&) = delete;

    QString portName() const { return port; }
    QueryMode queryMode() const { return mode; }
    const PortSettings& settings() const { return current; }
    // Why the last open, read or write failed; empty when it did not.
    QString errorString() const { return error; }
    // True when the last open failed because the device is not there to
    // talk to: gone, or hung up (a pulled adapter's node that lingers, a
    // line without its other end), rather than there and refusing.
    bool openFoundNoDevice() const { return noDevice; }

    // Opens the device; the settings made so far (or later) apply to it.
    virtual bool open(QIODevice::OpenMode openMode) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Each setter keeps the value and applies it at once to an open port.
    virtual void setBaudRate(BaudRateType rate) = 0;
    virtual void setDataBits(DataBitsType bits) = 0;
    virtual void setParity(ParityType parity) = 0;
    virtual void setStopBits(StopBitsType bits) = 0;
    virtual void setFlowControl(FlowType flow) = 0;
    // How long a write may wait for room in the device's output buffer.
    virtual void setTimeout(long millisec) = 0;

    // Bytes waiting to be read; 0 on a closed port. Finding the device gone
    // closes the port (see errorString()).
    virtual qint64 bytesAvailable() = 0;
    // Reads at most maxSize waiting bytes without blocking; -1 on an error.
    virtual qint64 read(char* data, qint64 maxSize) = 0;
    // Writes all bytes, waiting at most the time-out for room; the number
    // written, or -1 on an error or a closed port.
    virtual qint64 write(const char* data, qint64 size) = 0;
    // The open device's descriptor, for a poller that sleeps until bytes
    // arrive; -1 when closed or when the port has none to wait on.
    virtual int descriptor() const { return -1; }

protected:
    QString port;
    QueryMode mode;
    PortSettings current;
    QString error;
    bool noDevice = false;
};
