/*
 * Shows a small translucent wait picture while a job runs on the global thread pool; the job
 * starts in the constructor and, once it returns, a queued finish() in the GUI thread marks it
 * done and accepts the dialog.
 */
#include "ccomp_diawait.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

CComp_DiaWait::CComp_DiaWait(std::function<void()> job, QWidget* parent) : QDialog(parent)
{
    setFixedSize(64, 64);
    m_job = std::move(job);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap("./images/wait.png"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(picture);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [this] {
        QThread::msleep(100);
        try {
            if (m_job)
                m_job();
        } catch (...) {
            qWarning() << "wait dialog: the job ended by an exception";
        }
        // The dialog belongs to the GUI thread: close it there.
        QMetaObject::invokeMethod(this, "finish", Qt::QueuedConnection);
    });
}

CComp_DiaWait::~CComp_DiaWait()
{
    m_future.waitForFinished();
}

int CComp_DiaWait::exec()
{
    // finish() may already have run before exec(); without this check exec() would wait for an
    // accept that never comes.
    if (m_done)
        return QDialog::Accepted;
    return QDialog::exec();
}

void CComp_DiaWait::finish()
{
    m_done = true;
    accept();
}
