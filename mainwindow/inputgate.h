#pragma once
// Holds the operator's input while `closed` says so, and delivers it in its
// order once it opens again. The region editor changes the regions and
// templates that the side-by-side workers read: a touch that would edit them
// while a stage is judged waits for the batch's end instead of the GUI
// thread waiting for the workers.
//
// Input is taken where it enters, at the windows, so that the delivery later
// goes the way a fresh touch goes (grabs, popups, focus). Input held on one
// screen is dropped when another screen stands there by the time it could
// be delivered: a touch aimed at the editor must not land on the alarm.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QEvent;
class QTimer;
class QWindow;

class InputGate : public QObject {
public:
    // `closed`: input waits while it holds. `screen`: names what the
    // operator sees; held input goes only to the screen it was aimed at.
    InputGate(std::function<bool()> closed, std::function<QString()> screen, QObject* parent = nullptr);
    ~InputGate() override;

    // Delivers what waits, if the gate is open now (also done by itself).
    void deliver();
    int waiting() const { return held.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
    };
    std::function<bool()> closed;
    std::function<QString()> screen;
    QString heldScreen;
    QList<std::shared_ptr<Held>> held;
    QTimer* poll = nullptr;
    const QEvent* delivering = nullptr;
};
