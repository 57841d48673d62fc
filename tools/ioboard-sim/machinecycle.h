#pragma once
// A moulding machine's cycle played on the board's inputs.
//
// Each cycle: the mould is closed for closedMs (the mould-open input
// inactive), then opens (input active) for openMs. ejectDelayMs after the
// opening the ejector input is active for ejectMs. In every doorEvery-th cycle
// the safety door opens doorDelayMs after the mould opening for doorMs: the
// door input, held active (door shut) while the cycle plays, goes inactive.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>

class BoardSim;

struct CycleTimes {
    int closedMs = 4000;
    int openMs = 3000;
    int ejectDelayMs = 800;
    int ejectMs = 500;
    int doorEvery = 0; // 0: never
    int doorDelayMs = 1000;
    int doorMs = 1500;
    int openBit = 0;
    int ejectBit = 2;
    int doorBit = 1;
    int cycles = 0;    // 0: for ever
};

class MachineCycle : public QObject {
    Q_OBJECT
public:
    MachineCycle(BoardSim& boardSim, const CycleTimes& times, QObject* parent = nullptr);
    void start();
    void stop();
    bool running() const { return !events.isEmpty(); }
    int cyclesDone() const { return done; }

signals:
    void finished();

private:
    struct Event {
        int atMs;
        int bit;
        bool active;
    };
    void beginCycle();
    void fire();

    BoardSim& board;
    CycleTimes t;
    QTimer timer;
    QElapsedTimer clock;
    QVector<Event> events;
    int done = 0;
};
