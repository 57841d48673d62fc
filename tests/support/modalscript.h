#pragma once
// While it lives, answers every modal box in turn from a script (true YES,
// false NO) and keeps the texts asked; boxes beyond the script are answered
// NO, so that a box the test did not expect shows in `asked` instead of
// blocking. Its answers end with it (or with the test's window).
#include "modalanswers.h"

#include <QPointer>

namespace panel {

class ModalScript {
public:
    explicit ModalScript(const QList<bool>& script)
    {
        QList<ModalAnswer> each;
        for (bool yes : script)
            each << answerNoting(yes, &asked);
        waiting = answerModalsWith(each, answerNoting(false, &asked));
    }
    ~ModalScript() { delete waiting.data(); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    QStringList asked;

private:
    QPointer<WaitingAnswers> waiting;
};

} // namespace panel
