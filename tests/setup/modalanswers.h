#pragma once
// Answers the modal boxes a test expects, in turn, as they show: YES
// (accept) or NO (reject) each, collecting their texts. The answers belong to
// the test function that gave them: endAnswers() (in cleanup) drops what is
// left, so a box that never came cannot be answered in a later function.
#include "choosebox.h"
#include "warnbox.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace panel {

inline QPointer<QObject>& answerScope()
{
    static QPointer<QObject> scope;
    if (!scope)
        scope = new QObject;
    return scope;
}

inline void endAnswers()
{
    delete answerScope().data();
}

inline void answerModals(QList<bool> answers, QStringList* texts = nullptr)
{
    auto* poll = new QTimer(answerScope());
    QElapsedTimer since;
    since.start();
    QObject::connect(poll, &QTimer::timeout, poll, [=]() mutable {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (texts) {
                if (auto* question = dynamic_cast<ChooseBox*>(box))
                    *texts << question->text();
                else if (auto* note = dynamic_cast<WarnBox*>(box))
                    *texts << note->text();
                else
                    *texts << box->property("text").toString();
            }
            answers.takeFirst() ? box->accept() : box->reject();
            since.restart();
        }
        if (answers.isEmpty() || since.elapsed() > 10000)
            poll->deleteLater();
    });
    poll->start(10);
}

} // namespace panel
