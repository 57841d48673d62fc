#pragma once
// A question on the shared yes/no box whose YES restarts the panel (or
// powers it off, or ends it). It is not asked while an NG alarm holds the
// panel, and an alarm that comes while it waits (and takes its screen away)
// closes it as not answered: the operator's YES must not restart the panel
// during the alarm.
#include <QString>

class QWidget;

namespace RestartQuestion {

constexpr int kNo = 0;
constexpr int kYes = 1;
constexpr int kNotAnswered = -1;

// kYes, kNo, or kNotAnswered (an NG alarm holds, or came while the question
// waited). `screen` is the screen the question stands on.
int ask(QWidget* screen, const QString& question);

} // namespace RestartQuestion
