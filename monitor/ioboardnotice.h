#pragma once
// What the operator is told about a running IO board on the shared warning
// box: that it is lost (fell silent) or does not take the outputs, and,
// when it answers soundly again, the box withdrawn. The board's health
// comes from the IO thread (IOThread::BoardHealth); GUI thread only.
#include <QString>

namespace IOBoardNotice {

// The text for a health, in the current language; empty for a sound board.
QString text(int health);

// Shows the text for `health` on gpWarnBox, or, for a sound board, hides
// the box when it still tells of the board.
void tell(int health);

} // namespace IOBoardNotice
