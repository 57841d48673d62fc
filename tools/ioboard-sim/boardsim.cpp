/*
 * Plays the IO board on a pseudo-terminal. open() creates the master side, and setLink() exposes
 * the slave's path under a chosen name. The read notifier drains the master into the scanner, and
 * each command is handled by number. Replies pass through sendReply, where mute, corruption and
 * splitting apply, and then into the pending queue. pump writes that queue, pausing on the gap
 * timer or waiting on the write notifier. Every event is written to the shared Recorder as one
 * line.
 */
#include "boardsim.h"

#include "recorder.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

BoardSim::BoardSim(Recorder& recorder, QObject* parent) : QObject(parent), record(recorder)
{
    // The gap timer marks a pause after a chunk; when it runs out, pump resumes writing.
    gap.setSingleShot(true);
    gap.setTimerType(Qt::PreciseTimer);
    connect(&gap, &QTimer::timeout, this, &BoardSim::pump);
    // Each list holds eight values by default: type 3 gets 2500 to 2570 and type 4 gets 2600 to
    // 2670, so each command 3 or 4 draws eight replies.
    for (int i = 0; i < 8; ++i) {
        values[0] << 2500 + 10 * i;
        values[1] << 2600 + 10 * i;
    }
}

BoardSim::~BoardSim()
{
    // The name before the line, as in unplug().
    if (!link.isEmpty())
        QFile::remove(link);
    if (slaveKeep >= 0)
        ::close(slaveKeep);
    if (master >= 0)
        ::close(master);
}

bool BoardSim::setLink(const QString& path, QString* error)
{
    link = path;
    // A stale name is removed first, because QFile::link does not replace an existing file; an
    // empty path means no link and still succeeds.
    QFile::remove(link);
    if (link.isEmpty() || QFile::link(slave, link))
        return true;
    *error = QString("cannot make the link %1").arg(link);
    return false;
}

void BoardSim::unplug()
{
    if (master < 0)
        return;
    delete readable;
    readable = nullptr;
    delete writable;
    writable = nullptr;
    gap.stop();
    pending.clear();
    // A fresh scanner keeps a half-received frame from joining the bytes that arrive after the
    // next plug.
    scanner = Board::CommandScanner();
    // The name goes first, as a pulled adapter's device node does: a panel
    // that hears the hang-up and looks again must find the device gone, not
    // a name that is there and cannot be opened.
    if (!link.isEmpty())
        QFile::remove(link);
    ::close(slaveKeep);
    slaveKeep = -1;
    // The panel's descriptor of the slave hangs up once the master is gone.
    ::close(master);
    master = -1;
    record.write("unplug");
}

bool BoardSim::plug(QString* error)
{
    if (master >= 0)
        return true;
    // open() must come first, because it sets slave, the path the link points to.
    if (!open(error) || !setLink(link, error))
        return false;
    record.write("plug " + slave);
    return true;
}

bool BoardSim::open(QString* error)
{
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        *error = QString("no pseudo-terminal: %1").arg(strerror(errno));
        return false;
    }
    slave = QString::fromLocal8Bit(::ptsname(master));
    // The simulator keeps its own descriptor of the slave, so the line stays open while no panel
    // has it.
    slaveKeep = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slaveKeep < 0) {
        *error = QString("cannot open %1: %2").arg(slave, strerror(errno));
        return false;
    }
    // Raw until the panel sets the line up, so that nothing is echoed or
    // translated before it does.
    termios t{};
    if (::tcgetattr(slaveKeep, &t) == 0) {
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B115200);
        ::tcsetattr(slaveKeep, TCSANOW, &t);
    }
    readable = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(readable, &QSocketNotifier::activated, this, &BoardSim::readCommands);
    writable = new QSocketNotifier(master, QSocketNotifier::Write, this);
    // The write notifier stays off until a write cannot finish, so it does not fire on a line that
    // is always writable.
    writable->setEnabled(false);
    connect(writable, &QSocketNotifier::activated, this, &BoardSim::pump);
    return true;
}

void BoardSim::setInputs(int word)
{
    word &= Board::kWordMask;
    // Only changes are recorded: word 5 is written as "in 0x005".
    if (word == inputWord)
        return;
    inputWord = word;
    record.write(QString("in 0x%1").arg(word, 3, 16, QChar('0')));
}

void BoardSim::setInput(int bit, bool active)
{
    // Only bits 0 to 9 exist, matching the ten inputs.
    if (bit < 0 || bit > 9)
        return;
    setInputs(active ? inputWord | (1 << bit) : inputWord & ~(1 << bit));
}

void BoardSim::setOutputs(int word)
{
    word &= Board::kWordMask;
    if (word == outputWord)
        return;
    outputWord = word;
    emit outputsChanged(word);
}

void BoardSim::setValues(int type, const QVector<qint32>& list)
{
    if (type == 3 || type == 4)
        values[type - 3] = list;
}

void BoardSim::setSplit(int at, int gapMs)
{
    // Clamping to 1..7 keeps both parts of a split reply non-empty: at = 0 becomes 1.
    splitAt = qBound(1, at, Board::kReplySize - 1);
    splitGapMs = qMax(0, gapMs);
}

void BoardSim::readCommands()
{
    char buf[512];
    for (;;) {
        // The master is non-blocking, so the loop drains everything waiting and stops at EAGAIN or
        // end.
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        scanner.feed(QByteArray(buf, int(n)));
    }
    Board::Command c;
    QByteArray skipped;
    while (scanner.next(c, skipped)) {
        // Skipped bytes are reported just before the command that follows them.
        if (!skipped.isEmpty()) {
            record.write("bad " + QString::fromLatin1(Board::hex(skipped)));
            skippedBytes += skipped.size();
            skipped.clear();
        }
        handle(c);
    }
}

void BoardSim::handle(const Board::Command& c)
{
    // Every command is counted, including numbers this switch ignores.
    ++commandCount[c.number];
    record.write(QString("cmd %1 0x%2 %3").arg(c.number).arg(c.value, 4, 16, QChar('0')).arg(QString::fromLatin1(Board::hex(c.bytes))));
    switch (c.number) {
    case 1:
        // While stuck, command 1 is counted and recorded but leaves the outputs unchanged.
        if (!stuck)
            setOutputs(c.value);
        break;
    case 2:
        sendReply(Board::statusReply(inputWord, outputWord));
        break;
    case 3:
    case 4:
        for (qint32 v : values[c.number - 3])
            sendReply(Board::reply(c.number, quint32(v)));
        break;
    default:
        break;
    }
}

void BoardSim::sendReply(QByteArray frame)
{
    // A muted board sends nothing, and muted replies do not count toward replies.
    if (mute)
        return;
    ++replies;
    // A pending count forces the next replies; an every-N setting hits replies N, 2N, 3N and so
    // on, so 3 corrupts the third, sixth and ninth.
    const bool corrupt = corruptPending > 0 || (corruptEvery > 0 && replies % corruptEvery == 0);
    const bool split = splitPending > 0 || (splitEvery > 0 && replies % splitEvery == 0);
    if (corruptPending > 0)
        --corruptPending;
    if (splitPending > 0)
        --splitPending;
    if (corrupt)
        frame[6] = char(frame[6] + 1);
    if (split) {
        // The first splitAt bytes go out, then the line pauses for splitGapMs before the rest.
        queue(frame.left(splitAt), splitGapMs);
        queue(frame.mid(splitAt), 0);
    } else {
        queue(frame, 0);
    }
}

void BoardSim::inject(const QByteArray& bytes)
{
    queue(bytes, 0);
}

void BoardSim::queue(const QByteArray& bytes, int gapAfterMs)
{
    pending.append({bytes, gapAfterMs});
    pump();
}

// Writes what is queued in order; a chunk with a pause after it holds back
// the rest until the pause is over.
void BoardSim::pump()
{
    // With no line, whatever is queued is dropped instead of waiting for a future plug.
    if (master < 0) {
        pending.clear();
        return;
    }
    while (!pending.isEmpty() && !gap.isActive()) {
        Chunk& c = pending.first();
        const ssize_t n = ::write(master, c.bytes.constData(), size_t(c.bytes.size()));
        // EAGAIN and EINTR are not errors: the remaining bytes wait for the write notifier.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            qWarning("write to the line failed: %s", strerror(errno));
            pending.clear();
            break;
        }
        // A partial write drops only the bytes that were sent, so the chunk resumes where it
        // stopped.
        if (n > 0)
            c.bytes.remove(0, int(n));
        if (!c.bytes.isEmpty()) {
            // The panel is not reading: go on when the line takes bytes again.
            writable->setEnabled(true);
            return;
        }
        const int pause = c.gapAfterMs;
        pending.removeFirst();
        // The loop condition then sees the active timer and stops until the gap times out and
        // calls pump again.
        if (pause > 0)
            gap.start(pause);
    }
    // Reached when the queue is empty or a pause is running; nothing waits on writability.
    writable->setEnabled(false);
}

QString BoardSim::status() const
{
    QString counts;
    // Adds one " cmdN=count" item per command number seen, e.g. " cmd2=3".
    for (auto it = commandCount.begin(); it != commandCount.end(); ++it)
        counts += QString(" cmd%1=%2").arg(it.key()).arg(it.value());
    return QString("inputs 0x%1 outputs 0x%2 replies=%3 skipped=%4%5%6%7")
        .arg(inputWord, 3, 16, QChar('0'))
        .arg(outputWord, 3, 16, QChar('0'))
        .arg(replies)
        .arg(skippedBytes)
        .arg(counts)
        .arg(stuck ? " stuck" : "")
        .arg(mute ? " mute" : "");
}
