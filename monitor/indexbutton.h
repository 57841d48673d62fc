#pragma once
// The main button bar along the bottom of the screen.
#include <QWidget>

class ColorButton;

class IndexButton : public QWidget {
    Q_OBJECT
public:
    explicit IndexButton(QWidget* parent = nullptr);

    // The start/stop button's text ("Stop Detection" or "Start Detection").
    void setStartStopText(const QString& text);
    QString startStopText() const;

    ColorButton* btnStartStop;
    ColorButton* btnReTrain;
    ColorButton* btnSnap0;
    ColorButton* btnSnap1;

protected:
    void paintEvent(QPaintEvent* event) override;
};
