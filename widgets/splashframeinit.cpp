/*
 * Shows a translucent splash with one progress bar running from 0 to 100 and forces it on screen
 * at once. Every progress change repaints through the event loop and then blocks for 100 ms.
 */
#include "splashframeinit.h"

#include <QApplication>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

SplashFrameInit::SplashFrameInit() : QSplashScreen(QPixmap())
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    m_bar = new QProgressBar(this);
    m_bar->setFixedSize(300, 30);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    column->addWidget(m_bar);
    setStyleSheet("QProgressBar{background:white;font-size:15px;text-align:center;}"
                  "QProgressBar::chunk{background-color:#3498DB;border-radius:2px;}"
                  "QLabel{color:white;font-size:20px;}");
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    show();
    QApplication::processEvents();
}

void SplashFrameInit::flush()
{
    show();
    QApplication::processEvents();
    QThread::msleep(100);
}

void SplashFrameInit::setProgress(int value)
{
    m_progress = value;
    m_bar->setValue(value);
    flush();
}

void SplashFrameInit::flushstep(int value)
{
    // The value is clamped to 0 to 100 and never lowered: at 40, flushstep(30) keeps 40 and
    // flushstep(150) sets 100.
    setProgress(qMax(m_progress, qBound(0, value, 100)));
}

void SplashFrameInit::flushstep_plus(int step)
{
    setProgress(qMin(100, m_progress + step));
}
