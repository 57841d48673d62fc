#pragma once
#include <QObject>

// The machine IO: the only writer of the IO board's outputs.
class ControlPort : public QObject {
    Q_OBJECT
public:
    ControlPort();
    void InitIOThread();
};

extern ControlPort* gpControlIO;
