#include "warnbox.h"

#include "boxpainting.h"
#include "colorbutton.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "paneldevices.h"
#include "panelstyle.h"
#include "wizardpara.h"

#include <QVBoxLayout>

WarnBox* gpWarnBox = nullptr;

WarnBox::WarnBox(QWidget* parent) : QDialog(parent)
{
    // A window of its own even when a screen owns it, so that exec() really
    // blocks the screen beneath; no title bar or frame.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setGeometry(QRect(PanelStyle::centred(750, 370), QSize(750, 370)));
    // The shared box exists before the language is known: its button reads
    // English until a caller relabels it.
    m_confirm = new ColorButton(PanelStyle::message(Msg::Confirm, 1), this, 3);
    m_confirm->setFixedSize(220, kButtonHeight);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(20);
    column->addWidget(m_confirm, 0, Qt::AlignCenter);
    column->addStretch(3);
}

void WarnBox::setButtonText(const QString& text)
{
    m_confirm->setText(text);
}

int WarnBox::exec()
{
    if (isVisible())
        hide();
    return QDialog::exec();
}

QRect WarnBox::textRect(const QSize& box)
{
    // The button sits below 20/23 of the room the layout leaves it; the text
    // ends 10 px above it.
    const int buttonTop = (box.height() - kButtonHeight) * 20 / 23;
    return QRect(0, 5, box.width(), buttonTop - 10 - 5);
}

void WarnBox::paintEvent(QPaintEvent*)
{
    BoxPainting::paint(this, m_text, textRect(size()), Qt::AlignCenter);
}

void WarnBox::showEvent(QShowEvent* e)
{
    setGeometry(QRect(PanelStyle::centred(750, 370), QSize(750, 370)));
    if (gpWin && gpWin->screenOff) {
        LCDOnOff(1);
        const int seconds = gpWPara ? gpWPara->lcdOffTime : 0;
        if (seconds > 0 && gpWin->lcdTimer)
            gpWin->lcdTimer->start(seconds * 1000);
    }
    QDialog::showEvent(e);
}

void WarnBox::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
}
