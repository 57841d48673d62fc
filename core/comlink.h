#pragma once
// The serial line to the IO board: opening it and sending commands.
//
// Command frame, panel to board (6 bytes):
//   5F, command (low 8 bits), value bits 0-7, value bits 8-15, check, F5
// where check is calcLRC over the first four bytes.
//
// gpCom (main.h) is the one port. It is created by ComInit on the GUI thread
// before the IO poller starts; afterwards only the poller uses it, so it has
// no lock.
#include <QObject>
#include <QString>

constexpr int kComFrameSize = 6;
constexpr unsigned char kFrameStart = 0x5F;
constexpr unsigned char kFrameEnd = 0xF5;

// Opens gpCom on PanelProcess::serialDevice(gisCOM) ("/dev/ttyS<gisCOM>" or
// MOULDPANEL_SERIAL) at 115200 baud, 8 data bits, no parity, one stop bit, no
// flow control, write time-out 1 ms. A device that cannot be opened is logged
// and reported through ComStatus()->failed; ComRetryOpen tries again later.
void ComInit();
// The same on a named device; true when the port is open.
bool ComInit(const QString& device);

// Writes one command frame in one write; true when all six bytes went out.
bool ComSend(int command, int value);
// The command frame ComSend writes.
void ComFrame(int command, int value, unsigned char frame[kComFrameSize]);

// The plain 8-bit sum of length bytes (0 for none): no complement, no negation.
unsigned char calcLRC(const unsigned char* data, unsigned short length);

// True when gpCom exists and is open.
bool ComIsOpen();
// For the poller, once per pass: when the port is closed (never opened, or
// lost), tries to open it again: at once when the device has come back since
// the last attempt, else at most once per retry interval. True when the port
// is open afterwards.
bool ComRetryOpen();
// The retry interval (default 3000 ms); tests shorten it.
void ComSetRetryInterval(int ms);

// Tells the GUI whether the link works. Signals may come from the poller's
// thread: connect them queued (the default across threads). The main window
// shows message 40 ("IO initialization failed!") on failed, and checks
// ComIsOpen() once its warning box exists, for a failure at start-up.
class ComLinkStatus : public QObject {
    Q_OBJECT
signals:
    // The device could not be opened, or was lost; sent once per outage.
    void failed(const QString& device, const QString& reason);
    // The device is open again after an outage.
    void opened(const QString& device);
};
ComLinkStatus* ComStatus();
