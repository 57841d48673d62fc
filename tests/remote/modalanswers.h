#pragma once
// Answers the modal boxes of a test one after another as they come up (the
// busy box of a scan or of the card script is passed over: it closes itself).
#include "ccomp_diawait.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>

inline void answerInOrder(QList<std::function<void(QWidget*)>> answers)
{
    auto* timer = new QTimer;
    auto* last = new QPointer<QWidget>;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, last, answers]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == last->data() || qobject_cast<CComp_DiaWait*>(modal))
            return;
        *last = modal;
        auto answer = answers.takeFirst();
        if (answers.isEmpty()) {
            timer->stop();
            timer->deleteLater();
            delete last;
        }
        // Answered from a call of its own: an answer that opens the next
        // box must not block this timer, which answers that box too.
        QTimer::singleShot(0, modal, [answer, modal] { answer(modal); });
    });
    timer->start();
}
