#pragma once
// The yes/no question box, centred; exec() gives 1 for YES and 0 for NO. The
// main window's shared 750 x 370 instance is gpChooseBox.
#include <QDialog>

class ColorButton;

class ChooseBox : public QDialog {
public:
    ChooseBox(QWidget* parent, int width, int height);

    // Takes effect at the next repaint.
    void setText(const QString& question) { m_text = question; }
    QString text() const { return m_text; }
    ColorButton* yesButton() const { return m_yes; }
    ColorButton* noButton() const { return m_no; }

protected:
    void paintEvent(QPaintEvent* e) override;

    ColorButton* m_yes;
    ColorButton* m_no;
    QString m_text;
    int m_width;
    int m_height;
};

extern ChooseBox* gpChooseBox;
