#pragma once
// Answers the modal boxes a test expects, in turn, as they show: YES
// (accept) or NO (reject) each, collecting their texts, or each by a
// function of the test. The answers belong to
// the test function that gave them: endAnswers() (in cleanup) drops what is
// left, so a box that never came cannot be answered in a later function.
#include "ccomp_diawait.h"
#include "choosebox.h"
#include "warnbox.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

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

// Answers the modal windows a test expects, in turn, as they show: each by
// its own function, called with the window. A busy box is passed over: it
// closes itself when its job ends.
inline void answerModalsWith(QList<std::function<void(QDialog*)>> answers)
{
    auto* poll = new QTimer(answerScope());
    QElapsedTimer since;
    since.start();
    QObject::connect(poll, &QTimer::timeout, poll, [=]() mutable {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box && !qobject_cast<CComp_DiaWait*>(box) && !answers.isEmpty()) {
            answers.takeFirst()(box);
            since.restart();
        }
        if (answers.isEmpty() || since.elapsed() > 10000)
            poll->deleteLater();
    });
    poll->start(10);
}

inline void answerModals(QList<bool> answers, QStringList* texts = nullptr)
{
    QList<std::function<void(QDialog*)>> each;
    for (bool yes : answers)
        each << [yes, texts](QDialog* box) {
            if (texts) {
                if (auto* question = dynamic_cast<ChooseBox*>(box))
                    *texts << question->text();
                else if (auto* note = dynamic_cast<WarnBox*>(box))
                    *texts << note->text();
                else
                    *texts << box->property("text").toString();
            }
            yes ? box->accept() : box->reject();
        };
    answerModalsWith(each);
}

} // namespace panel
