#pragma once
// A translucent splash screen with one progress bar.
#include <QSplashScreen>

class QProgressBar;

class SplashFrameInit : public QSplashScreen {
    Q_OBJECT
public:
    SplashFrameInit();

    // Shows the splash, processes pending events and pauses 100 ms.
    void flush();
    // Progress := value within 0..100, never lower than before.
    void flushstep(int value);
    // Progress := progress + step, at most 100.
    void flushstep_plus(int step);
    int progress() const { return m_progress; }
    QProgressBar* bar() const { return m_bar; }

private:
    void setProgress(int value);

    QProgressBar* m_bar;
    int m_progress = 0;
};
