/*
 * Turns an IO board health value into a warning text in one of four languages and shows gpWarnBox
 * with it, or withdraws the box when the board answers again, logging each change.
 */
#include "ioboardnotice.h"

#include "iothread.h"
#include "main.h"
#include "warnbox.h"

#include <QDebug>

namespace IOBoardNotice {

QString text(int health)
{
    static const char* const silent[4] = {
        "IO板连接丢失（无应答），\n请检查IO板和连线！",
        "The IO board is lost (no answer), \r\n please check the board and the connection!",
        "IO板連線遺失（無回應），\n請檢查IO板和連線！",
        "IOボードとの接続が切れました（応答なし）。\nボードと配線を確認してください！",
    };
    static const char* const ignores[4] = {
        "IO板不执行输出命令，\n请检查IO板！",
        "The IO board does not take the outputs, \r\n please check the board!",
        "IO板不執行輸出命令，\n請檢查IO板！",
        "IOボードが出力指令を受け付けません。\nボードを確認してください！",
    };
    // A gLan outside 0..3 falls back to index 1, the English texts.
    const int lan = gLan >= 0 && gLan < 4 ? gLan : 1;
    switch (health) {
    case IOThread::kBoardSilent:
        return QString::fromUtf8(silent[lan]);
    case IOThread::kBoardIgnoresOutputs:
        return QString::fromUtf8(ignores[lan]);
    default:
        return QString();
    }
}

void tell(int health)
{
    if (!gpWarnBox)
        return;
    // The box is hidden only while it still shows one of the two board texts in the current
    // language; any other text leaves it up.
    if (health == IOThread::kBoardAnswers) {
        // Only the board's own notice goes; a box since given another text
        // stays for what it tells.
        const QString box = gpWarnBox->text();
        if (gpWarnBox->isVisible() && (box == text(IOThread::kBoardSilent) || box == text(IOThread::kBoardIgnoresOutputs))) {
            qInfo("IO board notice withdrawn: the board answers again");
            gpWarnBox->hide();
        }
        return;
    }
    // Every health other than kBoardAnswers shows the box; the log says silent only for
    // kBoardSilent and ignored outputs for any other value.
    qWarning("IO board fault shown to the operator: %s",
             health == IOThread::kBoardSilent ? "the board is lost (silent)" : "the board ignores the outputs");
    gpWarnBox->setText(text(health));
    gpWarnBox->show();
}

} // namespace IOBoardNotice
