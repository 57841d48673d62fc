#pragma once
// Answers the modal boxes a test expects, in turn, as they show: each by a
// function of the test, or YES (accept) / NO (reject) noting its text.
// Every answer waits in one holder until a box takes it; the holder drops
// what no box took when the test's window is destroyed (destroyWindow) or
// when a test without a window calls dropModalAnswers() in its cleanup, and
// warns of it: an answer left over from one test must not answer the next
// test's box, nor write into a text of a test function that has returned.
// A busy box is passed over: it closes itself when its job ends. Each
// answer runs from a call of its own, so an answer that opens the next box
// (and waits in it) does not keep that box from being answered.
#include "ccomp_diawait.h"
#include "choosebox.h"
#include "warnbox.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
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

// The boxes whose answers are under way (an answer may wait in the next
// box): no other answer takes them meanwhile.
inline QList<QPointer<QDialog>>& boxesInHand()
{
    static QList<QPointer<QDialog>> boxes;
    return boxes;
}

// The answers of one call, given to the boxes as they show; then, when
// given, `afterwards` answers every further box.
class WaitingAnswers : public QTimer {
public:
    explicit WaitingAnswers(QList<ModalAnswer> given, ModalAnswer then = {})
        : QTimer(modalAnswers()), answers(std::move(given)), afterwards(std::move(then))
    {
        connect(this, &QTimer::timeout, this, [this] { tick(); });
        start(10);
    }
    ~WaitingAnswers() override
    {
        for (const QPointer<QDialog>& box : inHand)
            boxesInHand().removeOne(box);
    }
    int left() const { return answers.size(); }

private:
    void tick()
    {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || qobject_cast<CComp_DiaWait*>(box) || boxesInHand().contains(box))
            return;
        if (answers.isEmpty() && !afterwards)
            return;
        const ModalAnswer answer = answers.isEmpty() ? afterwards : answers.takeFirst();
        if (answers.isEmpty() && !afterwards)
            stop();
        // The call ends with this object, so a dropped answer never runs.
        const QPointer<QDialog> taken(box);
        inHand << taken;
        boxesInHand() << taken;
        QTimer::singleShot(0, this, [this, answer, taken] {
            const QPointer<WaitingAnswers> self(this);
            if (taken)
                answer(taken);
            if (self) {
                inHand.removeOne(taken);
                boxesInHand().removeOne(taken);
            }
        });
    }
    QList<ModalAnswer> answers;
    ModalAnswer afterwards;
    QList<QPointer<QDialog>> inHand;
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
    boxesInHand().clear();
}

} // namespace panel
