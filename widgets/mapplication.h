#pragma once
// The process's application object. It sees every touch before any widget:
// a touch keeps the login and the backlight alive, wakes a dark screen
// without reaching the widget under the finger, and, on a panel running only
// simulated cameras, a press held 5 s offers touch calibration (the release
// runs "./tsc" and reboots). Windows activate themselves when shown
// (windowactivation.h). A touch meant for a screen that an unasked-for one
// replaced reaches no widget (touchguard.h).
#include <QApplication>

class QTimer;
class WarnBox;

class MApplication : public QApplication {
public:
    MApplication(int& argc, char** argv);
    ~MApplication() override;

    bool notify(QObject* receiver, QEvent* e) override;
    // Ends a long press in progress (after a dialog that swallowed the release).
    void manualStopTscTimeup();
    // The long press has lasted 5 s.
    void tscTimeup();

    QTimer* tscTimer;
    bool tscArmed = false;
    static MApplication* _instance;

    // Time of the last logged press, ms since the epoch.
    static qint64 lastTouch;
    // The clock presses are stamped with (tests substitute their own).
    static qint64 (*clock)();

private:
    void onPress();
    void onRelease();
    WarnBox* m_hint = nullptr;
};
