#pragma once
// Style-sheet helpers for buttons, line edits, progress bars and sliders, by
// explicit colours or by a colour number 0 to 3. Every call replaces the
// target's whole style sheet; a colour number outside 0 to 3 changes nothing.
#include <QString>
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

class C_Type_COM : public QWidget {
    Q_OBJECT
public:
    enum C_Color { Color0 = 0, Color1 = 1, Color2 = 2, Color3 = 3 };

    explicit C_Type_COM(QWidget* parent = nullptr) : QWidget(parent) {}

    void setBtnQss(QPushButton* btn, const QString& normalBg, const QString& normalText, const QString& hoverBg,
                   const QString& hoverText, const QString& pressedBg, const QString& pressedText);
    void setBtnQss(QPushButton* btn, C_Color color);
    void setTxtQss(QLineEdit* txt, const QString& normalBorder, const QString& focusBorder);
    void setTxtQss(QLineEdit* txt, C_Color color);
    void setBarQss(QProgressBar* bar, const QString& background, const QString& chunk);
    void setBarQss(QProgressBar* bar, C_Color color);
    void setSliderQss(QSlider* slider, const QString& groove, const QString& subPage, const QString& handle);
    void setSliderQss(QSlider* slider, C_Color color);
    // The grey scroll-area look with a white rounded vertical scroll bar.
    static QString getSlider();

public slots:
    void initForm() {}
};
