/*
 * A fixed 35-px label that switches between a looping busy movie and two pictures, starting out
 * busy.
 */
#include "ccomp_labstatus.h"

#include <QMovie>

CComp_LabStatus::CComp_LabStatus(QWidget* parent) : QLabel(parent)
{
    setFixedSize(35, 35);
    m_busy = new QMovie(":/wait.gif", QByteArray(), this);
    m_ok = QPixmap(":/right.png");
    m_error = QPixmap(":/error.png");
    setStatus(BUSY);
}

void CComp_LabStatus::setStatus(int status)
{
    switch (status) {
    case BUSY:
        setMovie(m_busy);
        m_busy->start();
        break;
    case OK:
        // The movie stops when a picture replaces it, so it does not keep running unseen.
        m_busy->stop();
        setPixmap(m_ok);
        break;
    case ERROR:
        m_busy->stop();
        setPixmap(m_error);
        break;
    default:
        break;
    }
    m_status = status;
    show();
}
