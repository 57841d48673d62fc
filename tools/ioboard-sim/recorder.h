#pragma once
// The simulator's record: one line per event, each flushed at once so that a
// reader (a test, a benchmark, a maintainer with tail -f) sees it directly.
//
//   <ms since start> <wall clock hh:mm:ss.zzz> <event> <details>
//
// Events: "cmd <n> <value 0xhhhh> <bytes>" for every command received,
// "in <word 0xhhh>" for every change of the input word, "bad <bytes>" for
// bytes skipped while looking for a command frame.
#include <QElapsedTimer>
#include <QFile>
#include <QString>

class Recorder {
public:
    Recorder() { clock.start(); }
    bool open(const QString& path);
    void write(const QString& event);

private:
    QElapsedTimer clock;
    QFile file;
};
