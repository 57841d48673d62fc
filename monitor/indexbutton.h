#pragma once
// The command bar along the right edge of the screen: a logo, then the
// buttons of the operator's functions. It starts hidden.
#include <QWidget>

class ColorButton;

class IndexButton : public QWidget {
    Q_OBJECT
public:
    explicit IndexButton(QWidget* parent = nullptr);

    // The start/stop button's text ("Stop Detection" or "Start Detection").
    void setStartStopText(const QString& text);
    QString startStopText() const;

    static constexpr int kLogoHeight = 110;

    ColorButton* btnMultiScreen;
    ColorButton* btnStartStop;
    ColorButton* btnReTrain;
    ColorButton* btnHelp;
    ColorButton* btnSnap0;
    ColorButton* btnSnap1;

protected:
    void paintEvent(QPaintEvent* event) override;
};
