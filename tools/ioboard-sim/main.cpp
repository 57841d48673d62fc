// ioboard-sim: the panel's IO board on a pseudo-terminal.
#include "boardsim.h"
#include "machinecycle.h"
#include "recorder.h"
#include "stdincontrol.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Set below as the parser's application description, so it heads the --help text; the examples
// show the two ways a panel can get its device: the slave path read from the first output line, or
// a fixed name given with --link.
const char* const kAbout =
    "Plays the mould-guarding panel's IO board on a pseudo-terminal. The first line on\n"
    "standard output is the path of the terminal's slave side: the panel's serial device.\n"
    "The board answers the panel's commands byte for byte as the real one does (command 2:\n"
    "a type-2 reply with the input word and the echo of the outputs last set by command 1;\n"
    "commands 3 and 4: type-3 and type-4 replies with measured values).\n"
    "\n"
    "Driving a panel with it:\n"
    "  ioboard-sim --cycle --record io.log > sim.out &     # sim.out's first line: /dev/pts/N\n"
    "  MOULDPANEL_SERIAL=$(head -n1 sim.out) ./mouldpanel\n"
    "or give the line a fixed name:\n"
    "  ioboard-sim --link /tmp/ttyIO --cycle &  then  MOULDPANEL_SERIAL=/tmp/ttyIO ./mouldpanel\n"
    "Watch the commands arrive with  tail -f io.log  (clamp hold = bit 0, ejector hold = bit 1,\n"
    "alarm = bit 2 of the value of \"cmd 1\"), and change inputs by typing commands (below)\n"
    "or from a script through a pipe.\n";

// Printed last by --help, after the option list and the standard-input syntax; it describes the
// lines Recorder::write produces: milliseconds since start with three decimals, then the
// wall-clock time, then the event text.
const char* const kRecordFormat =
    "Record lines (--record): <ms since start> <hh:mm:ss.zzz> <event>, where the event is\n"
    "  cmd <n> <value 0xhhhh> <the six bytes>   a command received\n"
    "  in <word 0xhhh>                          the input word changed\n"
    "  bad <bytes>                              bytes skipped while looking for a command\n";

// Reads an option as an int that must not be negative, hexadecimal after a 0x prefix and decimal
// otherwise: "0x1f" gives 31 and "12" gives 12, while "-1", "0x" or "abc" end the process with
// exit code 2, the same code as a parse error. An option that is not set gives fallback, which is
// not checked.
int number(const QCommandLineParser& p, const QCommandLineOption& o, int fallback)
{
    if (!p.isSet(o))
        return fallback;
    const QString v = p.value(o);
    bool ok = false;
    const int n = v.startsWith("0x", Qt::CaseInsensitive) ? v.mid(2).toInt(&ok, 16) : v.toInt(&ok, 10);
    if (!ok || n < 0) {
        std::fprintf(stderr, "ioboard-sim: --%s wants a number >= 0, not \"%s\"\n", qPrintable(o.names().first()), qPrintable(v));
        std::exit(2);
    }
    return n;
}

// Splits a comma list into values, dropping empty items; an item that is not a number becomes 0,
// so "10,,x,20" gives 10, 0, 20.
QVector<qint32> valueList(const QString& text)
{
    QVector<qint32> list;
    for (const QString& v : text.split(',', Qt::SkipEmptyParts))
        list << v.toInt();
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    // Ended by SIGTERM, SIGINT or SIGHUP through the event loop, so that the
    // record is complete and the --link name is removed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    // This is done first, before QCoreApplication exists, so any thread started later inherits the
    // mask. While blocked, these signals stay pending and do not end the process; they are read as
    // data from the signalfd made below.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("ioboard-sim");

    QCommandLineParser p;
    p.setApplicationDescription(kAbout);
    const QCommandLineOption help({"h", "help"}, "This text.");
    const QCommandLineOption record("record", "Append a timestamped line for every command received and every input change to <file>.", "file");
    const QCommandLineOption recordLimit(
        "record-limit",
        "Bytes one record file may hold (default 16777216; 0: no bound). When full, the record becomes <file>.1, "
        "replacing the one before, and a new <file> begins.",
        "bytes");
    const QCommandLineOption link("link", "Also make <path> a symbolic link to the slave (removed at the end).", "path");
    const QCommandLineOption inputs("inputs", "Input word at start (default 0).", "word");
    const QCommandLineOption outputs("outputs", "Output word at start, as a board left holding it (default 0).", "word");
    const QCommandLineOption verbose("verbose", "Print every change of the outputs on standard output (\"out 0xhhh\").");
    const QCommandLineOption exitOnEof("exit-on-eof", "End when standard input ends (default: keep running).");
    const QCommandLineOption cycle("cycle", "Play machine cycles from the start.");
    const QCommandLineOption cycles("cycles", "Stop after <n> cycles (default 0: for ever).", "n");
    const QCommandLineOption closedMs("closed-ms", "Mould closed per cycle (default 4000).", "ms");
    const QCommandLineOption openMs("open-ms", "Mould open per cycle (default 3000).", "ms");
    const QCommandLineOption ejectDelay("eject-delay-ms", "From the mould opening to the ejector signal (default 800).", "ms");
    const QCommandLineOption ejectMs("eject-ms", "Ejector signal length (default 500).", "ms");
    const QCommandLineOption doorEvery("door-every", "Open the safety door in every <n>-th cycle (default 0: never).", "n");
    const QCommandLineOption doorDelay("door-delay-ms", "From the mould opening to the door opening (default 1000).", "ms");
    const QCommandLineOption doorMs("door-ms", "Door open time (default 1500).", "ms");
    const QCommandLineOption openBit("open-bit", "Input of the mould-open signal (default 0).", "bit");
    const QCommandLineOption ejectBit("eject-bit", "Input of the ejector signal (default 2).", "bit");
    const QCommandLineOption doorBit("door-bit", "Input of the safety door, active while shut (default 1).", "bit");
    const QCommandLineOption values3("values3", "Values answered to command 3 (default 2500,2510,...,2570).", "list");
    const QCommandLineOption values4("values4", "Values answered to command 4 (default 2600,2610,...,2670).", "list");
    const QCommandLineOption stuck("stuck", "Ignore command 1: the echo never follows the panel.");
    const QCommandLineOption corruptEvery("corrupt-every", "Give every <n>-th reply a wrong check byte (default 0: none).", "n");
    const QCommandLineOption splitEvery("split-every", "Send every <n>-th reply in two writes (default 0: none).", "n");
    const QCommandLineOption splitAt("split-at", "Cut a split reply after <n> bytes, 1-7 (default 7).", "n");
    const QCommandLineOption splitMs("split-ms", "Pause between the halves of a split reply (default 3).", "ms");
    p.addOptions({help, record, recordLimit, link, inputs, outputs, verbose, exitOnEof, cycle, cycles, closedMs, openMs, ejectDelay, ejectMs,
                  doorEvery, doorDelay, doorMs, openBit, ejectBit, doorBit, values3, values4, stuck, corruptEvery,
                  splitEvery, splitAt, splitMs});
    if (!p.parse(app.arguments())) {
        std::fprintf(stderr, "ioboard-sim: %s (see --help)\n", qPrintable(p.errorText()));
        return 2;
    }
    // The parser is only asked to parse, not to process, so it does not handle --help itself; this
    // lets the help text also carry the standard-input command syntax and the record format.
    if (p.isSet(help)) {
        std::printf("%s\n%s\n%s", qPrintable(p.helpText()), StdinControl::syntax(), kRecordFormat);
        return 0;
    }

    // Each field starts at its CycleTimes default, so an option that is not set keeps the value
    // its help text names.
    CycleTimes times;
    times.closedMs = number(p, closedMs, times.closedMs);
    times.openMs = number(p, openMs, times.openMs);
    times.ejectDelayMs = number(p, ejectDelay, times.ejectDelayMs);
    times.ejectMs = number(p, ejectMs, times.ejectMs);
    times.doorEvery = number(p, doorEvery, times.doorEvery);
    times.doorDelayMs = number(p, doorDelay, times.doorDelayMs);
    times.doorMs = number(p, doorMs, times.doorMs);
    // Bit numbers are capped at 9, so --open-bit 12 plays the mould-open signal on bit 9.
    times.openBit = qMin(9, number(p, openBit, times.openBit));
    times.ejectBit = qMin(9, number(p, ejectBit, times.ejectBit));
    times.doorBit = qMin(9, number(p, doorBit, times.doorBit));
    times.cycles = number(p, cycles, times.cycles);

    Recorder recorder;
    // The limit is set before the file is opened; a limit of 0 lets the file grow without bound,
    // since Recorder::write rotates only when the limit is above 0.
    recorder.setLimit(number(p, recordLimit, int(Recorder::kDefaultLimit)));
    // Without --record the recorder stays closed, and each write returns without doing anything.
    if (p.isSet(record) && !recorder.open(p.value(record))) {
        std::fprintf(stderr, "ioboard-sim: cannot write %s\n", qPrintable(p.value(record)));
        return 1;
    }
    BoardSim board(recorder);
    QString error;
    if (!board.open(&error)) {
        std::fprintf(stderr, "ioboard-sim: %s\n", qPrintable(error));
        return 1;
    }
    // All board settings are made before the link exists and before the slave path is printed, the
    // two ways a panel learns of the line, so its first command already meets them.
    board.setInputs(number(p, inputs, 0));
    board.setOutputs(number(p, outputs, 0));
    board.setStuck(p.isSet(stuck));
    board.setCorruptEvery(number(p, corruptEvery, 0));
    board.setSplitEvery(number(p, splitEvery, 0));
    board.setSplit(number(p, splitAt, 7), number(p, splitMs, 3));
    // Without these options the board keeps the lists it starts with.
    if (p.isSet(values3))
        board.setValues(3, valueList(p.value(values3)));
    if (p.isSet(values4))
        board.setValues(4, valueList(p.value(values4)));
    // setOutputs above ran before this connection, so the starting word is not printed. Each line
    // is flushed because standard output to a pipe is block-buffered, and a reader such as
    // IOBoardSimClient::command must see each line at once.
    if (p.isSet(verbose)) {
        QObject::connect(&board, &BoardSim::outputsChanged, [](int word) {
            std::printf("out 0x%03x\n", word);
            std::fflush(stdout);
        });
    }

    // When --link is not given, the value is empty and no link is made.
    const QString linkPath = p.value(link);
    QString linkError;
    // A failed link ends the process before the slave path is printed, so IOBoardSimClient::start
    // gets no line beginning with '/' and reports this message from standard error.
    if (!linkPath.isEmpty() && !board.setLink(linkPath, &linkError)) {
        std::fprintf(stderr, "ioboard-sim: %s\n", qPrintable(linkError));
        return 1;
    }

    // It is built even without --cycle and handed to StdinControl.
    MachineCycle machine(board, times);
    StdinControl control(board, machine);
    QObject::connect(&control, &StdinControl::quitRequested, &app, &QCoreApplication::quit);
    // Without --exit-on-eof, the end of input is ignored: fed from /dev/null or a closed pipe, the
    // simulator runs on until a signal or a quit request.
    if (p.isSet(exitOnEof))
        QObject::connect(&control, &StdinControl::endOfInput, &app, &QCoreApplication::quit);

    // The descriptor reports the signals blocked above; SFD_CLOEXEC keeps it out of any program
    // this process executes. When a signal is pending, the notifier fires and the event loop
    // quits.
    const int sfd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    QSocketNotifier stopNotifier(sfd, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // This must be the first line, flushed at once: IOBoardSimClient::start reads one line and
    // accepts it only if it begins with '/'. It comes after the board, the link and the signal
    // handling are ready.
    std::printf("%s\n", qPrintable(board.slavePath()));
    std::fflush(stdout);
    if (p.isSet(cycle))
        machine.start();

    // This is reached after a signal, a quit request or the end of input. A killed process never
    // gets here, which is why the client removes the link itself when terminate fails.
    const int rc = app.exec();
    if (!linkPath.isEmpty())
        QFile::remove(linkPath);
    ::close(sfd);
    return rc;
}
