#pragma once
// The simulator's record: one line per event, each flushed at once so that a
// reader (a test, a benchmark, a maintainer with tail -f) sees it directly.
//
//   <ms since start> <wall clock hh:mm:ss.zzz> <event> <details>
//
// Events: "cmd <n> <value 0xhhhh> <bytes>" for every command received,
// "in <word 0xhhh>" for every change of the input word, "bad <bytes>" for
// bytes skipped while looking for a command frame.
//
// A panel polls the board many times a second, so a record left running
// (the demo) grows by tens of megabytes an hour. The record is bounded: when
// the next line would take the file past the limit, the file becomes
// "<file>.1" (replacing the one before) and a new file begins, so at most
// about twice the limit is kept on disk. Lines are never split.
#include <QElapsedTimer>
#include <QFile>
#include <QString>

class Recorder {
public:
    static constexpr qint64 kDefaultLimit = 16 * 1024 * 1024;

    Recorder() { clock.start(); }
    bool open(const QString& path);
    // Bytes one file may hold; 0 means no bound.
    void setLimit(qint64 bytes) { limit = bytes; }
    void write(const QString& event);

private:
    void rotate();

    QElapsedTimer clock;
    QFile file;
    qint64 limit = kDefaultLimit;
};
