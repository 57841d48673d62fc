/*
 * Builds a test network of two network namespaces named after the test's process, joined by a veth
 * pair whose ends never appear on the host, and turns reverse-path filtering off on the panel
 * side. Each step runs the `ip` command; setUp needs root and tears down what it made at the first
 * failing step. NetnsScope moves the calling thread into a named namespace and back again when it
 * ends. SimCamera runs the camera simulator inside the camera namespace and splits its standard
 * output into lines that tests wait for.
 */
#include "netnslab.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

namespace {
// Names take the form "mpgige-<pid>-panel"; removeStale reads the pid back as the second '-'
// field.
const QString kPrefix = "mpgige-";
} // namespace

NetnsLab::NetnsLab()
{
    // With pid 4242 this gives "mpgige-4242-panel" and "mpgige-4242-cam".
    const QString base = kPrefix + QString::number(QCoreApplication::applicationPid());
    m_panel = base + "-panel";
    m_cam = base + "-cam";
}

NetnsLab::~NetnsLab()
{
    tearDown();
}

bool NetnsLab::ip(const QStringList& args, QString* err)
{
    QProcess p;
    p.start("ip", args);
    // A run that does not finish within 20 s, crashes or exits non-zero fails; err then holds the
    // command, its stderr and the process error string.
    const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && err)
        *err = "ip " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError()).trimmed()
            + p.errorString();
    return ok;
}

void NetnsLab::removeStale()
{
    // A crashed earlier run leaves its namespaces behind: drop those whose
    // process is gone.
    const QStringList names = QDir("/run/netns").entryList({kPrefix + "*"}, QDir::Files | QDir::System);
    for (const QString& n : names) {
        // For "mpgige-4242-cam" the field is "4242". Signal 0 only probes the process: only ESRCH
        // (no such process) drops the namespace, so EPERM keeps it.
        const qint64 pid = n.section('-', 1, 1).toLongLong();
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ip({"netns", "del", n});
    }
}

bool NetnsLab::setUp(QString* why)
{
    if (::geteuid() != 0) {
        *why = "network namespaces need root";
        return false;
    }
    // A repeated setUp starts from nothing; m_made is set before the steps so a failure halfway
    // deletes whatever was added.
    removeStale();
    tearDown();
    m_made = true;
    const QString pIf = kPanelIf;
    const QString cIf = kCamIf;
    const QList<QStringList> steps = {
        {"netns", "add", m_panel},
        {"netns", "add", m_cam},
        // Made inside the panel namespace with its peer put straight into the
        // camera namespace: the host never sees either end.
        {"-n", m_panel, "link", "add", pIf, "type", "veth", "peer", "name", cIf, "netns", m_cam},
        {"-n", m_panel, "link", "set", "lo", "up"},
        {"-n", m_cam, "link", "set", "lo", "up"},
        {"-n", m_panel, "link", "set", pIf, "up"},
        {"-n", m_cam, "link", "set", cIf, "up"},
    };
    for (const QStringList& s : steps) {
        if (!ip(s, why)) {
            tearDown();
            return false;
        }
    }
    // Cameras outside the panel's subnet answer from addresses the panel has
    // no route to; strict reverse-path filtering would drop those answers.
    for (const QString& key : {QString("all"), QString("default"), pIf}) {
        QString err;
        if (!ip({"netns", "exec", m_panel, "sysctl", "-qw", QString("net.ipv4.conf.%1.rp_filter=0").arg(key)}, &err)) {
            *why = err;
            tearDown();
            return false;
        }
    }
    return true;
}

void NetnsLab::tearDown()
{
    if (!m_made)
        return;
    ip({"netns", "del", m_panel});
    ip({"netns", "del", m_cam});
    m_made = false;
}

bool NetnsLab::setPanelAddresses(const QStringList& cidrs)
{
    // Flushing first leaves the panel end with exactly the given addresses.
    if (!ip({"-n", m_panel, "addr", "flush", "dev", kPanelIf}))
        return false;
    for (const QString& c : cidrs)
        if (!ip({"-n", m_panel, "addr", "add", c, "dev", kPanelIf}))
            return false;
    return true;
}

NetnsScope::NetnsScope(const QString& ns)
{
    // setns changes only the calling thread, so this thread's own namespace is opened to return
    // to; m_ok stays false if either open or the switch fails, and then the destructor does not
    // switch back.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(QString("/run/netns/" + ns).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    m_ok = m_home >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
        ::close(target);
}

NetnsScope::~NetnsScope()
{
    // A thread left in the lab namespace would run the rest of the tests on the wrong network, so
    // the test stops here.
    if (m_ok && ::setns(m_home, CLONE_NEWNET) != 0)
        qFatal("cannot return to the test's own network namespace");
    if (m_home >= 0)
        ::close(m_home);
}

SimCamera::SimCamera(const NetnsLab& lab, const QStringList& args)
{
    m_proc.start("ip", QStringList{"netns", "exec", lab.camNs(), MP_BINARY_DIR "/tools/gige-cam-sim/gige-cam-sim",
                                   "--iface", NetnsLab::kCamIf, "--lifetime", "120"}
                           + args);
}

SimCamera::~SimCamera()
{
    // The stand-in ends when its standard input closes.
    m_proc.closeWriteChannel();
    // Waits up to 5 s for it to end by itself, then kills it.
    if (!m_proc.waitForFinished(5000)) {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
}

void SimCamera::readAvailable()
{
    // m_partial carries an unfinished last line over to the next read.
    m_partial += m_proc.readAllStandardOutput();
    int nl;
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        m_lines << QString::fromLocal8Bit(m_partial.left(nl));
        m_partial.remove(0, nl + 1);
    }
}

bool SimCamera::waitReady()
{
    return !waitLine("ready", {}, 10000).isEmpty();
}

QString SimCamera::waitLine(const QString& prefix, const QStringList& parts, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    int seen = 0;
    for (;;) {
        readAvailable();
        // seen starts at 0, so lines that arrived before this call also match.
        for (; seen < m_lines.size(); ++seen) {
            const QString& l = m_lines[seen];
            if (l.startsWith(prefix)
                && std::all_of(parts.begin(), parts.end(), [&l](const QString& p) { return l.contains(p); }))
                return l;
        }
        if (deadline.hasExpired() || m_proc.state() == QProcess::NotRunning)
            return {};
        // Waits at most 200 ms a round so the deadline and the process's end are checked again.
        m_proc.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 200)));
    }
}

QStringList SimCamera::lines()
{
    readAvailable();
    return m_lines;
}

QStringList SimCamera::linesStarting(const QString& prefix)
{
    QStringList r;
    for (const QString& l : lines())
        if (l.startsWith(prefix))
            r << l;
    return r;
}

QString SimCamera::errors()
{
    // Returns only the stderr not read before.
    return QString::fromLocal8Bit(m_proc.readAllStandardError());
}
