#pragma once
// The command column along the right edge of the main window: a logo, then
// the buttons that open the operator's functions. It hides itself 120 s after
// the last touch on a camera view; a touch on the logo hides it at once, and a
// touch on a view brings it back.
#include <QWidget>

#include "messagenames.h"

class ColorButton;
class PanelWindow;
class QLabel;
class QTimer;

class IndexButton : public QWidget {
    Q_OBJECT
public:
    // x gShowW - 250, y 0, 240 wide, gShowH high; starts hidden.
    explicit IndexButton(PanelWindow* parent);

    static constexpr int kWidth = 240;
    static constexpr int kButtonHeight = 83;
    static constexpr int kPitch = 84;
    static constexpr int kAutoHideMs = 120000;

    // 0: the bar hidden, its own buttons marked visible; 1: the bar and its
    // own buttons follow isShow; other: the buttons shown, the bar as it is.
    // In every mode the setting buttons (snapshots, statistics, temperature)
    // follow their settings.
    void ShowHide(int mode);
    void Reset() { ShowHide(0); }
    void checkShowHide();

    // The start/stop button's caption ("Stop Detection" or "Start Detection").
    void setStartStopText(const QString& text);
    QString startStopText() const;
    // The caption that offers what the run state allows: "Start Detection"
    // while stopped (runState 3, the NG alarm included), else "Stop Detection".
    void showRunState(int runState);

    bool isShow = false;
    int logoHeight = 110;
    QLabel* logo;
    QTimer* hideTimer;

    ColorButton* btnMultiScreen;      // "Multi-screen"
    ColorButton* btnStartStop;   // "Stop Detection" / "Start Detection"
    ColorButton* btnSystemPara;
    ColorButton* btnReTrain;     // "Resample"
    ColorButton* btnAdjustArea;
    ColorButton* btnStatistics = nullptr;  // only with result statistics
    ColorButton* btnHelp;
    ColorButton* btnSnap1;       // "Mold snapshot"
    ColorButton* btnSnap0;       // "Pro snapshot"
    ColorButton* btnTemperature;

public slots:
    void SlotShowHideTimeout();
    void SlotTemperature();

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    ColorButton* addButton(Msg message, int& y);
    void showOwnButtons(bool on);
};
