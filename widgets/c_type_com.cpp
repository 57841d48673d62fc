/*
 * Builds Qt style sheets from colour strings and sets them on buttons, line edits, progress bars
 * and sliders. Each colour-number overload checks the number with validColor, looks its colours up
 * in the tables below and hands them to the overload taking explicit colours. That overload
 * assembles the sheet with QString::arg and replaces the widget's whole style sheet.
 */
#include "c_type_com.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace {

// C_Color is a plain enum, so a cast can carry any int here; values outside the table rows are
// refused.
bool validColor(int c)
{
    return c >= 0 && c <= 3;
}

// Six colours per number: normal background and text, hover background and
// text, pressed background and text.
const char* const kButtonColors[4][6] = {
    {"#323232", "#FFFFFF", "#323232", "#FFFFFF", "#C8934A", "#FFFFFF"},
    {"#1ABC9C", "#E6F8F5", "#2EE1C1", "#FFFFFF", "#16A086", "#A7EEE6"},
    {"#3498DB", "#FFFFFF", "#5DACE4", "#E5FEFF", "#2483C7", "#A0DAFB"},
    {"#E74C3C", "#FFFFFF", "#EC7064", "#FFF5E7", "#DC2D1A", "#F5A996"},
};
// Focus border colour for line edits, by colour number; the colour-number overload pairs it with
// the fixed #DCE4EC normal border.
const char* const kAccent[4] = {"#34495E", "#1ABC9C", "#3498DB", "#E74C3C"};
// Sub-page and handle colour for sliders, by colour number.
const char* const kSliderAccent[4] = {"#191532", "#1ABC9C", "#3498DB", "#E74C3C"};

} // namespace

void C_Type_COM::setBtnQss(QPushButton* btn, const QString& normalBg, const QString& normalText, const QString& hoverBg,
                           const QString& hoverText, const QString& pressedBg, const QString& pressedText)
{
    // The button never takes keyboard focus.
    btn->setFocusPolicy(Qt::NoFocus);
    QString qss;
    // The two-argument arg fills %1 with the text colour and %2 with the background, matching the
    // rule's order of color then background.
    qss += QString("QPushButton{border-style:none;padding:3px;border-radius:5px;color:%1;background:%2;}")
               .arg(normalText, normalBg);
    qss += QString("QPushButton:hover{color:%1;background:%2;}").arg(hoverText, hoverBg);
    qss += QString("QPushButton:pressed{color:%1;background:%2;}").arg(pressedText, pressedBg);
    btn->setStyleSheet(qss);
}

void C_Type_COM::setBtnQss(QPushButton* btn, C_Color color)
{
    if (!validColor(color))
        return;
    // Row of six colours for this number, passed in table order: normal, hover, pressed, each as
    // background then text.
    const char* const* c = kButtonColors[color];
    setBtnQss(btn, c[0], c[1], c[2], c[3], c[4], c[5]);
}

void C_Type_COM::setTxtQss(QLineEdit* txt, const QString& normalBorder, const QString& focusBorder)
{
    QString qss;
    qss += QString("QLineEdit{border-style:none;padding:1px;border-radius:5px;border:2px solid %1;}").arg(normalBorder);
    qss += QString("QLineEdit:focus{border:2px solid %1;}").arg(focusBorder);
    txt->setStyleSheet(qss);
}

void C_Type_COM::setTxtQss(QLineEdit* txt, C_Color color)
{
    if (validColor(color))
        setTxtQss(txt, "#DCE4EC", kAccent[color]);
}

void C_Type_COM::setBarQss(QProgressBar* bar, const QString& background, const QString& chunk)
{
    QString qss;
    // The sequential arg calls fill %1 with the background, used for both fill and border, then %2
    // with an 8 px height and %3 with an 8 px radius.
    qss += QString("QProgressBar{font:9pt;height:%2px;background:%1;border-radius:%3px;text-align:center;border:1px solid %1;}")
               .arg(background)
               .arg(8)
               .arg(8);
    qss += QString("QProgressBar:chunk{border-radius:%2px;background-color:%1;}").arg(chunk).arg(8);
    bar->setStyleSheet(qss);
}

void C_Type_COM::setBarQss(QProgressBar*, C_Color)
{
    // No colour table exists for progress bars: the bar keeps its look.
}

void C_Type_COM::setSliderQss(QSlider* slider, const QString& groove, const QString& subPage, const QString& handle)
{
    QString qss;
    // Groove and add-page share one rule, so the part right of the handle shows the groove colour;
    // %2 is a 14 px height and %3 a 4 px radius.
    qss += QString("QSlider::groove:horizontal,QSlider::add-page:horizontal{height:%2px;border-radius:%3px;background:%1;}")
               .arg(groove)
               .arg(14)
               .arg(4);
    qss += QString("QSlider::sub-page:horizontal{height:%2px;border-radius:%3px;background:%1;}").arg(subPage).arg(14).arg(4);
    // The handle is 16 px wide, overhangs the groove by 3 px above and below, and is drawn as a
    // white disc fading to the handle colour at its rim.
    qss += QString("QSlider::handle:horizontal{width:%2px;margin-top:-%3px;margin-bottom:-%3px;border-radius:%4px;"
                   "background:qradialgradient(spread:pad,cx:0.5,cy:0.5,radius:0.5,fx:0.5,fy:0.5,stop:0.6 #FFFFFF,stop:0.8 %1);}")
               .arg(handle)
               .arg(16)
               .arg(3)
               .arg(6);
    qss += "QSlider {background:rgb(170,170,170);margin:5px;padding:2px;height:10px;border-radius:4px}";
    qss += "QSlider::sub-page:horizontal{background:qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:1 rgba(50,50,50, 255), stop:0 blue)}";
    slider->setStyleSheet(qss);
}

void C_Type_COM::setSliderQss(QSlider* slider, C_Color color)
{
    if (validColor(color))
        setSliderQss(slider, "#FFFBF0", kSliderAccent[color], kSliderAccent[color]);
}

QString C_Type_COM::getSlider()
{
    return "QWidget{background-color:rgb(110,110,110);border:0px;}"
           "QScrollBar:vertical{background:#FFFFFF;padding-top:0px;padding-bottom:0px;padding-left:0px;padding-right:0px;"
           "border-radius:7px;}"
           "QScrollBar::handle:vertical{background:#B7B7B7;border-radius:7px;min-height:80px}"
           "QScrollBar::handle:vertical:hover{background:#949494;}"
           "QScrollBar::add-line:vertical {height:0px;subcontrol-position:bottom;subcontrol-origin:margin;}"
           "QScrollBar::sub-line:vertical {height:0px;subcontrol-position:top;subcontrol-origin:margin;}"
           "QScrollBar::sub-line:vertical:pressed {background-color:#FFC107;}";
}
