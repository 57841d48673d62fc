/*
 * Builds a frameless dialog made of a title bar over an empty content widget, and offers static
 * helpers that give buttons, line edits, drop-downs and whole dialogs the shared dark look. The OK
 * button's press calls the virtual acceptDialog, so a derived dialog can check its inputs before
 * accepting. Mouse press, move and release track a drag that moves the window only while m_movable
 * is set.
 */
#include "ccomp_dialogframe.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

CComp_DialogFrame::CComp_DialogFrame(const QString& title, QWidget* parent) : QDialog(parent)
{
    qInfo() << "open dialog:" << title;
    auto* bar = new QWidget(this);
    bar->setFixedHeight(60);
    bar->setStyleSheet("color:white;background-color:rgb(80,80,80);font-size:32px");
    // Label and button are children of the bar, whose style sheet gives them white 32-px text on
    // dark grey unless their own sheets say otherwise.
    m_title = new QLabel(title, bar);
    m_title->setFixedHeight(60);
    m_ok = new QPushButton(QString::fromUtf8("确定"), bar);
    m_ok->setFixedSize(100, 50);
    m_ok->setStyleSheet("outline:0px;border:none;font-size:32px;color:white;background-color:#8BC34A;");
    // Touch screens close on the touch itself, not on the lift.
    connect(m_ok, &QPushButton::pressed, this, &CComp_DialogFrame::acceptDialog);
    // Title on the left, a stretch, then OK at the right end; addTitleWgt relies on OK staying the
    // last item.
    m_titleRow = new QHBoxLayout(bar);
    m_titleRow->addWidget(m_title);
    m_titleRow->addStretch();
    m_titleRow->addWidget(m_ok);
    m_titleRow->setContentsMargins(8, 0, 8, 0);

    m_content = new QWidget(this);
    // The bar sits above the content widget with 5 px between them and a 5 px bottom margin;
    // controls go into contentWidget().
    auto* column = new QVBoxLayout(this);
    column->addWidget(bar);
    column->addWidget(m_content);
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 5);
    setMinimumSize(1000, 800);
    // A window of its own even with a parent, so that exec() blocks the screen.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
}

void CComp_DialogFrame::setTitleText(QString title)
{
    m_title->setText(title);
    update();
}

void CComp_DialogFrame::addTitleWgt(QWidget* widget)
{
    // Index count() - 1 is just before OK: with title, stretch and OK the count is 3 and the
    // widget goes in at 2, right of the stretch; later widgets land between earlier ones and OK.
    m_titleRow->insertWidget(m_titleRow->count() - 1, widget);
}

void CComp_DialogFrame::acceptDialog()
{
    // Virtual, so a derived dialog's override runs when OK is pressed; this base version closes
    // with Accepted.
    accept();
}

void CComp_DialogFrame::mousePressEvent(QMouseEvent* e)
{
    m_pressed = true;
    // The global position is kept because the window itself moves during a drag, which would shift
    // any local position.
    m_lastGlobal = e->globalPos();
    m_pressPos = e->pos();
    QDialog::mousePressEvent(e);
}

void CComp_DialogFrame::mouseReleaseEvent(QMouseEvent* e)
{
    m_pressed = false;
    QDialog::mouseReleaseEvent(e);
}

void CComp_DialogFrame::mouseMoveEvent(QMouseEvent* e)
{
    // No dialog makes its frame movable: frames stay where they were shown.
    if (m_movable && m_pressed) {
        // Moves by the pointer's global travel since the last event, then takes the new point as
        // reference.
        move(pos() + e->globalPos() - m_lastGlobal);
        m_lastGlobal = e->globalPos();
    }
    QDialog::mouseMoveEvent(e);
}

void CComp_DialogFrame::setStylePushButton(QPushButton* button, const QString& colour, int fontSize, const QString& extra)
{
    // %1 is the background colour and %2 the font size; extra is appended, so its rules come later
    // and win for the same selector and property.
    button->setStyleSheet(QString("QPushButton{outline:0px;border:none;font-size:%2px;color:white;background-color:%1;}"
                                  "QPushButton:pressed{color:#ffffff;background:#f1c232;}")
                              .arg(colour)
                              .arg(fontSize) +
                          extra);
}

void CComp_DialogFrame::setStyleLineEdit(QLineEdit* edit, const QString& extra)
{
    edit->setStyleSheet("QLineEdit{color:white;font-size:20px;border: 1px solid #959595;height:32px;}"
                        "QLineEdit:!focus{border: 1px solid #959595;background:transparent;color:white;}"
                        "QLineEdit:focus{background:white;color:black;}" +
                        extra);
}

void CComp_DialogFrame::setStyleCombobox(QComboBox* box, QStyledItemDelegate* delegate, const QString& extra)
{
    // The styled delegate makes the popup items follow the ::item rules below, which the combo
    // box's default delegate does not.
    box->setItemDelegate(delegate);
    box->setStyleSheet(
        "QComboBox {color:white;font-size:22px;height:40px;border:1px solid #BDBDBD;background-color:#607D8B;combobox-popup:0;}"
        "QComboBox::drop-down{width:40px;height:40px;border-style:none;}"
        "QComboBox::down-arrow{width:30px;height:30px;image:url(:/img/Resources/RightTriangle.png);}"
        "QComboBox::down-arrow:open{image: url(:/img/Resources/DownTriangle.png);}"
        "QComboBox QAbstractItemView::item {outline:0px;color:black;min-height:45px;height:40px;background-color:white;}"
        "QComboBox QAbstractItemView::item:focus {color:white;min-height:50px;height:40px;background-color:#607D8B;}" +
        extra);
}

void CComp_DialogFrame::setDefaultWgt(QWidget* widget, const QString& extra)
{
    // On a dialog this styles the dialog and each child control type listed; the check-box
    // pictures are read from ./images relative to the current working folder, unlike the radio
    // pictures in resources.
    widget->setStyleSheet(
        "QDialog{background-color:rgb(110,110,110);outline:0px;border:none;}"
        "QTabWidget::pane{border: 1px solid #BDBDBD;background-color:#616161;}"
        "QTabWidget::tab-bar{alignment:left;top:1px;}"
        "QTabBar::tab{color:white;border: 1px solid #BDBDBD;padding-left: 10px;padding-right: 10px;}"
        "QTabBar::tab:selected{height:50px;width:110px;color:white;font-size:26px;background-color:#616161;"
        "border: 1px solid #BDBDBD;border-bottom: 1px solid #616161;}"
        "QTabBar::tab:!selected{height:40px;width:110px;font-size:22px;top:10px;background-color: rgb(110, 110, 110);}"
        "QPushButton{outline:0px;border:none;font-size:32px;color:white;background-color:#00BCD4;}"
        "QLabel{color:white;font-size:26px;}"
        "QRadioButton,QCheckBox{color:white;font-size:26px;}"
        "QRadioButton::indicator{width:32px;height:32px;}"
        "QCheckBox::indicator{width:32px;height:32px;}"
        "QRadioButton::indicator::unchecked {image: url(:/img/Resources/RadioBox1.png);}"
        "QRadioButton::indicator::checked {image: url(:/img/Resources/RadioBox2.png);}"
        "QCheckBox::indicator::unchecked {image: url(./images/CheckBox1.png);}"
        "QCheckBox::indicator::checked {image: url(./images/CheckBox2.png);}"
        "QListWidget{font-size:22px;color:white;background-color:#616161;alternate-background-color:#757575;"
        "border:1px solid #BDBDBD;}"
        "QScrollArea{background-color:rgb(80,80,80);}"
        "QLineEdit{color:white;font-size:20px;padding:0px 5px 0px 5px;border: 1px solid #959595;height:32px;}"
        "QLineEdit:!focus{border: 1px solid #959595;background:transparent;color:white;}"
        "QLineEdit:focus{background:white;color:black;}" +
        extra);
}
