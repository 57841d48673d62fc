#pragma once
// Answers the modal boxes a test expects, in turn, as they show: each by a
// function of the test, or YES (accept) / NO (reject) noting its text.
// Every answer waits in one holder until a box takes it; the holder drops
// what no box took when the test's window is destroyed (destroyWindow) or
// when a test without a window calls dropModalAnswers() in its cleanup, and
// warns of it: an answer left over from one test must not answer the next
// test's box, nor write into a text of a test function that has returned.
// A busy box is passed over: it closes itself when its job ends.
#include "ccomp_diawait.h"
#include "choosebox.h"
#include "warnbox.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace panel {

using ModalAnswer = std::function<void(QDialog*)>;

// The holder of the answers in waiting (and of a test's own timers that
// must end with them).
inline QObject* modalAnswers()
{
    static QObject* holder = new QObject; // outlives the application on purpose
    return holder;
}

// The answers of one call, given to the boxes as they show; then, when
// given, `afterwards` answers every further box.
class WaitingAnswers : public QTimer {
public:
    explicit WaitingAnswers(QList<ModalAnswer> answers, ModalAnswer afterwards = {})
        : QTimer(modalAnswers()), answers(std::move(answers)), afterwards(std::move(afterwards))
    {
        connect(this, &QTimer::timeout, this, [this] { tick(); });
        start(10);
    }
    int left() const { return answers.size(); }

private:
    void tick()
    {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || qobject_cast<CComp_DiaWait*>(box))
            return;
        if (answers.isEmpty()) {
            if (afterwards)
                afterwards(box);
            return;
        }
        const ModalAnswer answer = answers.takeFirst();
        if (answers.isEmpty() && !afterwards)
            stop();
        answer(box);
    }
    QList<ModalAnswer> answers;
    ModalAnswer afterwards;
};

inline WaitingAnswers* answerModalsWith(QList<ModalAnswer> answers, ModalAnswer afterwards = {})
{
    return new WaitingAnswers(std::move(answers), std::move(afterwards));
}

// The text a box asks or tells.
inline QString modalText(QDialog* box)
{
    if (auto* question = dynamic_cast<ChooseBox*>(box))
        return question->text();
    if (auto* note = dynamic_cast<WarnBox*>(box))
        return note->text();
    return box->property("text").toString();
}

// true: YES or OK, false: NO; the box's text is appended to `texts`.
inline ModalAnswer answerNoting(bool yes, QStringList* texts)
{
    return [yes, texts](QDialog* box) {
        if (texts)
            *texts << modalText(box);
        yes ? box->accept() : box->reject();
    };
}

inline void answerModals(const QList<bool>& answers, QStringList* texts = nullptr)
{
    QList<ModalAnswer> each;
    for (bool yes : answers)
        each << answerNoting(yes, texts);
    answerModalsWith(each);
}

inline void answerNextModal(bool yes, QString* text = nullptr)
{
    answerModalsWith({[yes, text](QDialog* box) {
        if (text)
            *text = modalText(box);
        yes ? box->accept() : box->reject();
    }});
}

// The answers no box has taken yet.
inline int modalAnswersLeft()
{
    int left = 0;
    for (QObject* child : modalAnswers()->children())
        if (auto* waiting = dynamic_cast<WaitingAnswers*>(child))
            left += waiting->left();
    return left;
}

inline void dropModalAnswers()
{
    if (const int left = modalAnswersLeft())
        qWarning("%d box(es) this test was to answer never came", left);
    const QObjectList all = modalAnswers()->children();
    qDeleteAll(all);
}

} // namespace panel
