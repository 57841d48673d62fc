/*
 * Builds the viewer: a QTextBrowser filling the whole fixed 560 x 300 widget, with a transparent
 * close button over its top right corner that emits sigHideWidget and then hides the viewer.
 */
#include "textshowwidget.h"

#include <QIcon>
#include <QPushButton>
#include <QTextBrowser>

TextShowWidget::TextShowWidget(QWidget* parent) : QWidget(parent)
{
    textBrowser = new QTextBrowser(this);
    textBrowser->setStyleSheet("font-size:15px;");
    textBrowser->setFixedSize(560, 300);
    m_close = new QPushButton(QIcon("./images/error.png"), QString(), this);
    m_close->setStyleSheet("outline:0px;border:none;background-color:rgba(110,110,110,0)");
    // 500 = 560 - 60, so the 60 px button sits flush with the right edge, above the browser.
    m_close->move(500, 0);
    m_close->setFixedSize(60, 60);
    m_close->setIconSize(QSize(40, 40));
    connect(m_close, &QPushButton::clicked, this, [this] {
        emit sigHideWidget();
        hide();
    });
    setFixedSize(560, 300);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setStyleSheet("outline:0px; border:2px solid #00BCD4");
}
