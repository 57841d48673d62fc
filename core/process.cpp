/*
 * Runs external programs and shell lines, but off the panel it intercepts any command it
 * classifies as changing the host and only records it. Classification splits shell lines into
 * simple commands, strips leading assignments and wrapper programs such as sudo or bash -c, then
 * judges by program name, arguments and writes under /etc. run, shell and startDetached each check
 * first; a held-back command is logged and appended as one line to commands.log under a mutex, and
 * success is returned without running it. Absolute platform paths and the serial device name are
 * also mapped through environment variables here.
 */
#include "process.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace PanelProcess {

namespace {

// Serialises appends to commands.log so that lines from concurrent callers do not interleave.
QMutex gLogMutex;

QString quoteArg(const QString& a)
{
    // Plain words stay bare; an empty word or one holding a shell-special character is
    // single-quoted, with each embedded quote written as '\'', so it's becomes 'it'\''s'.
    if (!a.isEmpty() && !a.contains(QRegularExpression("[\\s'\"\\\\$`;&|<>()*?!#~]")))
        return a;
    QString q = a;
    q.replace("'", "'\\''");
    return "'" + q + "'";
}

void recordNotRun(const QString& line)
{
    qInfo().noquote() << "off the panel, not run:" << line;
    QMutexLocker lock(&gLogMutex);
    QFile f(commandLogPath());
    // If the file cannot be opened, only the log line remains.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        f.write(line.toUtf8());
        f.write("\n");
    }
}

QString baseName(const QString& program)
{
    const int slash = program.lastIndexOf('/');
    return slash >= 0 ? program.mid(slash + 1) : program;
}

// Splits a shell line into its simple commands (at ; && || | and newlines),
// each as a list of words. Quotes are honoured well enough for classification.
QList<QStringList> simpleCommands(const QString& line)
{
    QList<QStringList> cmds;
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    auto endWord = [&] {
        if (inWord)
            words << word;
        word.clear();
        inWord = false;
    };
    auto endCmd = [&] {
        endWord();
        if (!words.isEmpty())
            cmds << words;
        words.clear();
    };
    // Example: echo 1 >/etc/x && reboot gives [echo, 1, >, /etc/x] and [reboot]; the second & ends
    // an empty command, which endCmd drops.
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == ';' || c == '|' || c == '&' || c == '\n' || c == '(' || c == ')') {
            endCmd();
        } else if (c == '>' || c == '<') {
            endWord();
            // Redirections become words of their own so writesUnderEtc sees them just before the
            // target; >> becomes two > words, and the target still follows a >.
            words << QString(c);
        } else if (c.isSpace()) {
            endWord();
        } else {
            word += c;
            inWord = true;
        }
    }
    endCmd();
    return cmds;
}

bool writesUnderEtc(const QString& program, const QStringList& args)
{
    static const QSet<QString> readers = {"cat", "ls", "grep", "head", "tail", "test", "[", "stat", "find", "diff", "md5sum"};
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An argument under /etc counts as written unless the program is a known reader and the
        // argument is not a redirection target: cp a /etc/b and cat x > /etc/y give true, cat
        // /etc/hosts gives false.
        if (!a.startsWith("/etc"))
            continue;
        if (i > 0 && (args[i - 1] == ">" || args[i - 1] == ">>"))
            return true; // a redirection into /etc
        if (!readers.contains(baseName(program)))
            return true;
    }
    return false;
}

} // namespace

bool onPanel()
{
    return qgetenv("MOULDPANEL_ON_PANEL") == "1";
}

QString platformPath(const QString& absolutePath)
{
    const QString root = QString::fromLocal8Bit(qgetenv("MOULDPANEL_ROOT"));
    // Without MOULDPANEL_ROOT, or for a relative path, the path is returned as given.
    if (root.isEmpty() || !absolutePath.startsWith('/'))
        return absolutePath;
    QString r = root;
    // Trailing slashes are dropped, so root /tmp/r/ and /etc/x join as /tmp/r/etc/x.
    while (r.endsWith('/'))
        r.chop(1);
    return r + absolutePath;
}

QString serialDevice(int n)
{
    const QString dev = QString::fromLocal8Bit(qgetenv("MOULDPANEL_SERIAL"));
    // MOULDPANEL_SERIAL, when set, replaces the device for every n.
    return dev.isEmpty() ? QString("/dev/ttyS%1").arg(n) : dev;
}

bool isHostChanging(const QString& program, const QStringList& args)
{
    static const QSet<QString> always = {"reboot", "init", "shutdown", "poweroff", "halt", "mount", "umount",
                                         "ip", "route", "killall", "pkill", "ipcrm", "iwlist",
                                         "netplan", "tsc", "update.sh", "insmod", "rmmod", "modprobe",
                                         // the video program; the monitoring relay is a program of the
                                         // system's own in its working folder and runs anywhere
                                         "hls_avmn"};
    // The card script applies the network card files to the host.
    static const QSet<QString> scripts = {"zorkd41_upnetcard.py"};
    const QString name = baseName(program);
    // bash -c is judged by its command line; otherwise the shell's first argument is judged as the
    // program.
    if (name == "bash" || name == "sh") {
        const int c = args.indexOf("-c");
        if (c >= 0 && c + 1 < args.size())
            return isHostChangingLine(args[c + 1]);
        // A script run by the shell: judge the script by its name.
        return !args.isEmpty() && isHostChanging(args.first(), args.mid(1));
    }
    // Wrappers are peeled off and the wrapped command is judged instead, recursively.
    if (name == "sudo" || name == "nohup" || name == "env" || name == "timeout")
        return !args.isEmpty() && isHostChanging(args.first(), args.mid(1));
    if (always.contains(name))
        return true;
    // "ifconfig" alone only lists the interfaces.
    if (name == "ifconfig")
        return !(args.isEmpty() || args == QStringList{"-a"});
    // A script run by Python: judge the script by its name.
    if (name == "python3" || name == "python")
        return (!args.isEmpty() && scripts.contains(baseName(args.first()))) || writesUnderEtc(program, args);
    // Reading the clock is harmless; setting it is not.
    if (name == "date")
        return args.contains("-s") || args.contains("--set") || std::any_of(args.begin(), args.end(), [](const QString& a) {
                   // Any argument starting with -s counts as setting the clock, whatever follows
                   // the s.
                   return a.startsWith("--set=") || a.startsWith("-s");
               });
    if (name == "hwclock")
        return !(args.isEmpty() || args.contains("-r") || args.contains("--show") || args.contains("--get"));
    return writesUnderEtc(program, args);
}

bool isHostChangingLine(const QString& shellLine)
{
    for (const QStringList& words : simpleCommands(shellLine)) {
        // Drop leading variable assignments (FOO=bar cmd ...).
        int first = 0;
        // A word holding = anywhere but at its start is an assignment: LANG=C date -s 10:00 is
        // judged as date -s 10:00, and a command made only of assignments is skipped.
        while (first < words.size() && words[first].contains('=') && !words[first].startsWith('='))
            ++first;
        if (first >= words.size())
            continue;
        if (isHostChanging(words[first], words.mid(first + 1)))
            return true;
    }
    return false;
}

bool mayChangeFile(const QString& path, const QString& what)
{
    const QString clean = QDir::cleanPath(path);
    // cleanPath folds forms such as /etc//x or /etc/../etc/x, so they still match /etc. A path
    // already prefixed by MOULDPANEL_ROOT does not start with /etc and passes.
    if (onPanel() || !(clean == "/etc" || clean.startsWith("/etc/")))
        return true;
    recordNotRun(what);
    return false;
}

QString commandLogPath()
{
    return QDir::current().absoluteFilePath("commands.log");
}

Result run(const QString& program, const QStringList& args, int timeoutMs)
{
    Result r;
    if (!onPanel() && isHostChanging(program, args)) {
        QStringList parts{program};
        for (const QString& a : args)
            parts << quoteArg(a);
        recordNotRun(parts.join(' '));
        // A held-back command returns ran false with exit code 0, so callers see success.
        return r;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        qWarning().noquote() << "command did not start:" << program << args.join(' ');
        r.exitCode = -1;
        return r;
    }
    r.ran = true;
    // After a time-out the process is killed and given 2 more seconds, and whatever output it
    // produced is still collected.
    if (!p.waitForFinished(timeoutMs)) {
        qWarning().noquote() << "command timed out:" << program << args.join(' ');
        p.kill();
        p.waitForFinished(2000);
        r.timedOut = true;
        r.exitCode = -1;
    } else {
        // A crash gives -1 even when the program finished in time.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    r.output = p.readAllStandardOutput();
    r.errors = p.readAllStandardError();
    return r;
}

Result shell(const QString& commandLine, int timeoutMs)
{
    // The line is judged and recorded as written; leaving it to run would record it wrapped as
    // bash -c and a quoted line.
    if (!onPanel() && isHostChangingLine(commandLine)) {
        recordNotRun(commandLine);
        return Result();
    }
    return run("bash", {"-c", commandLine}, timeoutMs);
}

bool startDetached(const QString& program, const QStringList& args)
{
    if (!onPanel() && isHostChanging(program, args)) {
        QStringList parts{program};
        for (const QString& a : args)
            parts << quoteArg(a);
        recordNotRun(parts.join(' '));
        // Reported as started although nothing ran.
        return true;
    }
    return QProcess::startDetached(program, args);
}

} // namespace PanelProcess
