/*
 * Reads control lines from the simulator's standard input and turns each one into a call on the
 * board simulation or the machine cycle. A socket notifier on descriptor 0 fires readInput.
 * readInput appends whatever bytes arrived to a carry-over buffer, cuts out each complete line,
 * strips a # comment and surplus blanks, and hands the line to apply. apply matches the words
 * against the command set and returns an empty string on success or a reason, which readInput
 * prints as ok or error and flushes at once. End of input or a read error disables the notifier
 * and emits endOfInput; a successful quit emits quitRequested after its ok line.
 */
#include "stdincontrol.h"

#include "boardsim.h"
#include "machinecycle.h"

#include <QSocketNotifier>
#include <QStringList>
#include <QVector>

#include <cstdio>
#include <unistd.h>

namespace {

// Text with a 0x or 0X prefix is read as hex, anything else as decimal; a bare "0x" leaves nothing
// to parse and fails. Callers test the returned flag, not value.
bool number(const QString& text, int& value)
{
    bool ok = false;
    value = text.startsWith("0x", Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok;
}

// Only the exact lower-case words are accepted; "On" or "1" return false and leave value
// untouched.
bool onOff(const QString& text, bool& value)
{
    if (text != "on" && text != "off")
        return false;
    value = text == "on";
    return true;
}

} // namespace

const char* StdinControl::syntax()
{
    return "Commands on standard input (one per line, answered by \"ok <line>\" or \"error <reason>\";\n"
           "numbers decimal or 0x-hex; # starts a comment):\n"
           "  inputs WORD         set the whole input word (bits 0-9, bit n = input n active)\n"
           "  set BIT             input BIT active\n"
           "  clear BIT           input BIT inactive\n"
           "  pulse BIT MS        input BIT active for MS milliseconds\n"
           "  dip BIT MS          input BIT inactive for MS milliseconds\n"
           "  outputs WORD        the board's outputs change by themselves; the echo shows WORD\n"
           "  stuck on|off        ignore command 1 (the echo keeps its word)\n"
           "  mute on|off         answer nothing\n"
           "  values3 A,B,...     values answered to command 3 (one type-3 reply each)\n"
           "  values4 A,B,...     values answered to command 4 (one type-4 reply each)\n"
           "  corrupt [N]         wrong check byte in the next N replies (default 1)\n"
           "  split [N [AT [MS]]] send the next N replies in two writes, cut after AT bytes,\n"
           "                      MS milliseconds apart (defaults 1, --split-at, --split-ms)\n"
           "  raw HEX ...         write these bytes to the line now (\"raw 5F 02 81 02 05 01 EA F5\")\n"
           "  unplug              the device vanishes (line hung up, --link removed)\n"
           "  plug                it comes back on a new pseudo-terminal (--link made again)\n"
           "  cycle on|off        start or stop the machine cycle\n"
           "  status              print inputs, outputs and counters\n"
           "  quit                end the simulator\n";
}

// The notifier is a child of this object, so it is destroyed with it; reading starts once the
// event loop runs.
StdinControl::StdinControl(BoardSim& boardSim, MachineCycle& machineCycle, QObject* parent)
    : QObject(parent), board(boardSim), cycle(machineCycle), notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(notifier, &QSocketNotifier::activated, this, &StdinControl::readInput);
}

void StdinControl::readInput()
{
    char buf[1024];
    // One read takes at most 1024 bytes; a longer burst fires the notifier again, and a line cut
    // between two reads waits in partial.
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    // Zero is end of file and a negative count is a read error; both stop the notifier, so it does
    // not keep reporting the finished descriptor.
    if (n <= 0) {
        notifier->setEnabled(false);
        emit endOfInput();
        return;
    }
    partial.append(buf, int(n));
    int nl;
    while ((nl = partial.indexOf('\n')) >= 0) {
        // Bytes are decoded only as whole lines, so a UTF-8 character split between reads stays
        // intact. section keeps the text before the first #, and simplified trims a trailing \r
        // and collapses blanks, so apply can split on single spaces: "  pulse  3 200 # door"
        // becomes "pulse 3 200".
        const QString line = QString::fromUtf8(partial.left(nl)).section('#', 0, 0).simplified();
        partial.remove(0, nl + 1);
        // Blank and comment-only lines get no answer at all.
        if (line.isEmpty())
            continue;
        const QString error = apply(line);
        if (error.isEmpty())
            std::printf("ok %s\n", qPrintable(line));
        else
            std::printf("error %s: %s\n", qPrintable(error), qPrintable(line));
        // Flushed after every answer, because standard output into a pipe is block-buffered and a
        // driving program waits for each reply.
        std::fflush(stdout);
        // apply does nothing for quit itself; the signal is raised only after its ok line is out.
        if (error.isEmpty() && line == "quit")
            emit quitRequested();
    }
}

QString StdinControl::apply(const QString& line)
{
    // w is never empty, because line is non-empty and simplified, so w[0] is the command word.
    const QStringList w = line.split(' ');
    const QString& cmd = w[0];
    int a = 0, b = 0, c = 0;
    bool flag = false;
    // Each branch checks the word count and parses its arguments inside the condition, so wrong
    // arguments fall through to "unknown command" rather than a specific reason.
    if (cmd == "inputs" && w.size() == 2 && number(w[1], a)) {
        board.setInputs(a);
    } else if ((cmd == "set" || cmd == "clear") && w.size() == 2 && number(w[1], a) && a >= 0 && a <= 9) {
        board.setInput(a, cmd == "set");
    } else if (cmd == "pulse" && w.size() == 3 && number(w[1], a) && a >= 0 && a <= 9 && number(w[2], b) && b >= 0) {
        board.setInput(a, true);
        // The release is queued with the board as context, so it is dropped if the board goes
        // first. A set or clear given while the pulse runs is overwritten when the timer fires.
        QTimer::singleShot(b, Qt::PreciseTimer, &board, [this, a] { board.setInput(a, false); });
    } else if (cmd == "dip" && w.size() == 3 && number(w[1], a) && a >= 0 && a <= 9 && number(w[2], b) && b >= 0) {
        board.setInput(a, false);
        QTimer::singleShot(b, Qt::PreciseTimer, &board, [this, a] { board.setInput(a, true); });
    } else if (cmd == "outputs" && w.size() == 2 && number(w[1], a)) {
        board.setOutputs(a);
    } else if (cmd == "stuck" && w.size() == 2 && onOff(w[1], flag)) {
        board.setStuck(flag);
    } else if (cmd == "mute" && w.size() == 2 && onOff(w[1], flag)) {
        board.setMute(flag);
    } else if ((cmd == "values3" || cmd == "values4") && w.size() <= 2) {
        QVector<qint32> list;
        for (const QString& v : (w.size() == 2 ? w[1] : QString()).split(',', Qt::SkipEmptyParts)) {
            if (!number(v, a))
                return "not a number: " + v;
            list << a;
        }
        board.setValues(cmd == "values3" ? 3 : 4, list);
    } else if (cmd == "corrupt" && w.size() <= 2) {
        a = 1;
        if (w.size() == 2 && (!number(w[1], a) || a < 0))
            return "bad count";
        board.corruptNext(a);
    } else if (cmd == "split" && w.size() <= 4) {
        // Without AT only the count changes. With AT but no MS, c starts from the board's current
        // pause, so "split 2 3" keeps the old pause, sets the cut to 3 and splits the next two
        // replies.
        a = 1;
        if (w.size() >= 2 && (!number(w[1], a) || a < 0))
            return "bad count";
        if (w.size() >= 3) {
            if (!number(w[2], b) || b < 1 || b > 7)
                return "cut after 1 to 7 bytes";
            c = board.splitPause();
            if (w.size() == 4 && (!number(w[3], c) || c < 0))
                return "bad pause";
            board.setSplit(b, c);
        }
        board.splitNext(a);
    } else if (cmd == "raw" && w.size() >= 2) {
        QByteArray bytes;
        for (int i = 1; i < w.size(); ++i) {
            bool ok = false;
            // Each word is read as hex without a prefix, so "5F" is 95; "100" exceeds a byte and
            // is refused, and nothing is injected if any word fails.
            const int v = w[i].toInt(&ok, 16);
            if (!ok || v < 0 || v > 255)
                return "not a hex byte: " + w[i];
            bytes.append(char(v));
        }
        board.inject(bytes);
    } else if (cmd == "unplug" && w.size() == 1) {
        board.unplug();
    } else if (cmd == "plug" && w.size() == 1) {
        QString error;
        if (!board.plug(&error))
            return error;
    } else if (cmd == "cycle" && w.size() == 2 && onOff(w[1], flag)) {
        if (flag)
            cycle.start();
        else
            cycle.stop();
    } else if (cmd == "status" && w.size() == 1) {
        // This line is printed before readInput's ok, so a reader sees the status first and then
        // "ok status".
        std::printf("%s%s\n", qPrintable(board.status()),
                    qPrintable(QString(" cycles=%1%2").arg(cycle.cyclesDone()).arg(cycle.running() ? " cycling" : "")));
    } else if (cmd == "quit" && w.size() == 1) {
    } else {
        return "unknown command";
    }
    return QString();
}
