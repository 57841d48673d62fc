#pragma once
// Commands on the simulator's standard input, one per line. Every line is
// answered on standard output with "ok <line>" or "error <reason>". Numbers
// are decimal or 0x-hex.
#include <QByteArray>
#include <QObject>

class BoardSim;
class MachineCycle;
class QSocketNotifier;

class StdinControl : public QObject {
    Q_OBJECT
public:
    StdinControl(BoardSim& boardSim, MachineCycle& machineCycle, QObject* parent = nullptr);
    // The line syntax, for --help.
    static const char* syntax();

signals:
    void quitRequested();
    void endOfInput();

private:
    void readInput();
    // Carries out one line; an empty result means it worked.
    QString apply(const QString& line);

    BoardSim& board;
    MachineCycle& cycle;
    QSocketNotifier* notifier;
    QByteArray partial;
};
