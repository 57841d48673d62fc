#pragma once
// The IO board's side of the serial protocol.
//
// Command, panel to board (6 bytes): 5F, command, value lo, value hi, sum, F5.
// Reply, board to panel (8 bytes):   5F, type, d0, d1, d2, d3, sum, F5.
// Each sum is the plain 8-bit sum of the bytes before it.
#include <QByteArray>
#include <QtGlobal>

namespace Board {

constexpr int kCommandSize = 6;
constexpr int kReplySize = 8;
constexpr int kWordMask = 0x3FF; // ten inputs, ten outputs

unsigned char sum(const char* bytes, int count);
// A reply frame carrying four data bytes, low byte first.
QByteArray reply(int type, quint32 data);
// Type 2: the input word and the echo of the output word.
QByteArray statusReply(int inputs, int outputs);
// Spaced hex, "5F 02 00 00 61 F5".
QByteArray hex(const QByteArray& bytes);

struct Command {
    int number = 0;
    int value = 0;
    QByteArray bytes;
};

// Finds command frames in the byte stream from the panel. A position that
// does not start a valid frame costs one byte, so a 5F inside a damaged
// frame can start the next one.
class CommandScanner {
public:
    void feed(const QByteArray& bytes) { held += bytes; }
    // The next whole command; the bytes skipped before it are added to
    // skipped. False when no whole frame is held.
    bool next(Command& command, QByteArray& skipped);

private:
    QByteArray held;
};

} // namespace Board
