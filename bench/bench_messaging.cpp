// Latency, throughput, memory and leaks of the TCP transport, on 127.0.0.1 only.
//
//   unshare -n sh -c 'ip link set lo up; build/bench/bench_messaging [mode] [seconds]'
//
// Modes (all by default except soak):
//   latency  10,000 sequential synchronous round trips of a ~200 B JSON request
//            against an echo server reactor: median, 99th percentile, maximum;
//            then the same with 17 client reactors, each on its own thread and
//            with an echo server of its own, doing round trips at once (the
//            panel's 1 monitoring + 16 camera channels; the peers run in the
//            same process, so this is a worst case).
//   race     100,000 synchronous round trips against a server that answers at
//            once: spurious time-outs and answers misrouted to the asynchronous
//            signal must both be 0.
//   images   8 channels, each a server reactor sending 1920x1080 multipart frames
//            at 20 fps to its client reactor, for [seconds] (default 30), mono
//            then colour: frames sent, dropped by the sender (a channel with 3
//            frames still on the way skips a frame, as a camera would) and
//            received per channel, the largest delay of a frame, CPU time and
//            resident memory.
//   soak     [seconds] (default 600) of 100 round trips per second plus one
//            colour image channel at 20 fps; memory every minute; sessions,
//            sockets, client reactors and task tables at the end.
// The machine is printed first.
#include "qamdebugreport.h"
#include "tcpclireactor.h"
#include "tcpservreactor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

long rssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double cpuSeconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void machine()
{
    QFile cpu("/proc/cpuinfo");
    QByteArray model = "unknown cpu";
    if (cpu.open(QIODevice::ReadOnly))
        for (const QByteArray& line : cpu.readAll().split('\n'))
            if (line.startsWith("model name")) {
                model = line.mid(line.indexOf(':') + 2);
                break;
            }
    std::printf("machine: %s, %d hardware threads, %s\n", model.constData(), QThread::idealThreadCount(),
                qPrintable(QSysInfo::prettyProductName()));
}

// A server reactor answering every request at once, in its worker thread, with
// the request's body as result and the same task id.
std::unique_ptr<QAMC::TcpServReactor> echoServer()
{
    auto server = std::make_unique<QAMC::TcpServReactor>();
    QAMC::TcpServReactor* s = server.get();
    QObject::connect(s, &QAMC::TcpReactor::sigRequest, s,
                     [s](const CTask_FormData& req) {
                         CTask_FormData a;
                         a.taskId = req.taskId;
                         a.sessionKey = req.sessionKey;
                         a.fields["result"] = req.fields.value("body");
                         s->post_async(a);
                     },
                     Qt::DirectConnection);
    if (!s->reAction(QHostAddress::LocalHost, 0))
        std::fprintf(stderr, "echo server did not start\n");
    return server;
}

CTask_FormData smallRequest(int i)
{
    CTask_FormData r;
    r.url = "/inline/bymain/heartbeat";
    r.fields["body"] = QJsonObject{{"seq", i}, {"device", "panel-0001"}, {"state", "running"},
                                   {"pad", QString(120, 'x')}};
    return r;
}

struct Figures {
    std::vector<double> us;
    int failures = 0;
};

// count synchronous round trips on the calling thread.
Figures roundTrips(quint16 port, int count)
{
    Figures f;
    QAMC::TcpCliReactor client;
    if (!client.reAction(QHostAddress::LocalHost, port)) {
        f.failures = count;
        return f;
    }
    f.us.reserve(count);
    QElapsedTimer t;
    for (int i = 0; i < count; ++i) {
        CTask_FormData req = smallRequest(i);
        CTask_FormData resp;
        t.start();
        const bool ok = client.post_sync(req, resp, 2000);
        f.us.push_back(t.nsecsElapsed() / 1000.0);
        if (!ok || resp.taskId != req.taskId)
            ++f.failures;
    }
    return f;
}

void printLatency(const char* what, Figures f)
{
    std::sort(f.us.begin(), f.us.end());
    const size_t n = f.us.size();
    if (n == 0)
        return;
    std::printf("%-44s n=%zu  median %.0f us  p99 %.0f us  max %.0f us  failures %d\n", what, n, f.us[n / 2],
                f.us[std::min(n - 1, size_t(n * 0.99))], f.us[n - 1], f.failures);
}

void latency()
{
    auto server = echoServer();
    roundTrips(server->port(), 200); // warm up
    printLatency("round trip, 1 reactor:", roundTrips(server->port(), 10000));
    // Each of the panel's reactors talks to a peer of its own (relay, cameras).
    const int reactors = 17;
    std::vector<std::unique_ptr<QAMC::TcpServReactor>> peers;
    for (int r = 0; r < reactors; ++r)
        peers.push_back(echoServer());
    std::vector<Figures> each(reactors);
    std::vector<QThread*> threads;
    for (int r = 0; r < reactors; ++r) {
        const quint16 port = peers[r]->port();
        threads.push_back(QThread::create([&each, r, port] { each[r] = roundTrips(port, 10000 / reactors + 1); }));
    }
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    Figures all;
    for (const Figures& f : each) {
        all.us.insert(all.us.end(), f.us.begin(), f.us.end());
        all.failures += f.failures;
    }
    printLatency("round trip, 17 reactors at once:", all);
}

void race()
{
    auto server = echoServer();
    QAMC::TcpCliReactor client;
    client.reAction(QHostAddress::LocalHost, server->port());
    std::atomic<int> misrouted{0};
    QObject::connect(&client, &QAMC::TcpReactor::sigResponse_async, &client, [&] { ++misrouted; },
                     Qt::DirectConnection);
    int timeouts = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 100000; ++i) {
        CTask_FormData req = smallRequest(i);
        CTask_FormData resp;
        if (!client.post_sync(req, resp, 2000))
            ++timeouts;
    }
    std::printf("race: 100000 immediate answers in %.1f s: %d time-outs, %d misrouted, %d tasks left\n",
                t.elapsed() / 1000.0, timeouts, misrouted.load(), client.taskCount(true));
}

// One image channel: a server reactor (the camera side) sending frames at 20 fps
// to a client reactor (the panel side) that counts them.
struct Channel {
    std::unique_ptr<QAMC::TcpServReactor> server = std::make_unique<QAMC::TcpServReactor>();
    std::unique_ptr<QAMC::TcpCliReactor> client = std::make_unique<QAMC::TcpCliReactor>();
    std::atomic<int> received{0};
    std::atomic<qint64> worstDelayMs{0};
    int sent = 0;
    int skipped = 0;
};

void imageRun(int seconds, int type, const char* what, int channels = 8)
{
    std::vector<std::unique_ptr<Channel>> ch;
    cv::Mat frame(1080, 1920, type);
    cv::randu(frame, 0, 255);
    for (int c = 0; c < channels; ++c) {
        auto k = std::make_unique<Channel>();
        k->server->reAction(QHostAddress::LocalHost, 0);
        Channel* kp = k.get();
        QObject::connect(k->client.get(), &QAMC::TcpReactor::sigResponse_async, k->client.get(),
                         [kp](const CTask_FormData& d) {
                             const qint64 delay =
                                 TcpTsk_Info::nowMs() - qint64(d.fields.value("meta").toJsonObject().value("sent").toDouble());
                             if (d.images.contains("frame-matinfo"))
                                 ++kp->received;
                             qint64 worst = kp->worstDelayMs.load();
                             while (delay > worst && !kp->worstDelayMs.compare_exchange_weak(worst, delay)) {
                             }
                         },
                         Qt::DirectConnection);
        k->client->reAction(QHostAddress::LocalHost, k->server->port());
        ch.push_back(std::move(k));
    }
    QThread::msleep(100);
    const long rss0 = rssKb();
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    long rssMax = rss0;
    qint64 next = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        while (t.elapsed() >= next) {
            for (auto& k : ch) {
                // A camera whose picture is still on its way drops the next one
                // rather than queueing without bound, as a real camera would.
                if (k->sent - k->received.load() >= 3) {
                    ++k->skipped;
                    continue;
                }
                CTask_FormData f;
                f.fields["meta"] = QJsonObject{{"sent", double(TcpTsk_Info::nowMs())}};
                f.images["frame"] = frame;
                k->server->post_async(f);
                ++k->sent;
            }
            next += 50;
        }
        rssMax = std::max(rssMax, rssKb());
        if (t.elapsed() >= seconds * 1000)
            loop.exit(0);
    });
    tick.start(5);
    loop.exec();
    tick.stop();
    // Let the last frames arrive.
    QElapsedTimer drain;
    drain.start();
    auto behind = [&] {
        for (auto& k : ch)
            if (k->received.load() < k->sent)
                return true;
        return false;
    };
    while (behind() && drain.elapsed() < 5000)
        QThread::msleep(10);
    const double elapsed = t.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpu0;
    std::printf("images %s, %d channels x 20 fps, %d s:\n", what, channels, seconds);
    for (size_t c = 0; c < ch.size(); ++c)
        std::printf("  channel %zu: sent %d, dropped at the sender %d, received %d (%.1f fps), worst delay %lld ms\n", c,
                    ch[c]->sent, ch[c]->skipped, ch[c]->received.load(), ch[c]->received.load() / double(seconds),
                    (long long)ch[c]->worstDelayMs.load());
    std::printf("  cpu %.1f s over %.1f s (%.0f%% of one core), rss %ld -> max %ld -> end %ld kB\n", cpu, elapsed,
                100 * cpu / elapsed, rss0, rssMax, rssKb());
}

void soak(int seconds)
{
    auto server = echoServer();
    auto client = std::make_unique<QAMC::TcpCliReactor>();
    client->reAction(QHostAddress::LocalHost, server->port());
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0}, trips{0};
    QThread* images = QThread::create([&] { imageRun(seconds, CV_8UC3, "colour (soak)", 1); });
    images->start();
    QElapsedTimer t;
    t.start();
    qint64 nextReport = 0;
    int i = 0;
    while (t.elapsed() < seconds * 1000) {
        CTask_FormData req = smallRequest(i++);
        CTask_FormData resp;
        if (!client->post_sync(req, resp, 2000))
            ++failures;
        ++trips;
        QThread::msleep(10);
        if (t.elapsed() >= nextReport) {
            std::printf("soak %4lld s: rss %ld kB, round trips %d, failures %d, sync tasks %d, async tasks %d\n",
                        (long long)(t.elapsed() / 1000), rssKb(), trips.load(), failures.load(),
                        client->taskCount(true), server->taskCount(false));
            std::fflush(stdout);
            nextReport += 60000;
        }
    }
    images->wait();
    delete images;
    client.reset();
    server.reset();
    QThread::msleep(200);
    std::printf("soak end: rss %ld kB; alive: sessions %d, sockets %d, client reactors %d\n", rssKb(),
                qam_debugreport::remainSession.loadRelaxed(), qam_debugreport::remainSocket.loadRelaxed(),
                qam_debugreport::remainCliReactor.loadRelaxed());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false");
    qSetMessagePattern("");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type >= QtWarningMsg && !msg.startsWith("qambug:"))
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    const QString mode = argc > 1 ? argv[1] : "all";
    const int seconds = argc > 2 ? atoi(argv[2]) : 0;
    machine();
    std::fflush(stdout);
    if (mode == "latency" || mode == "all")
        latency();
    if (mode == "race" || mode == "all")
        race();
    if (mode == "images" || mode == "all") {
        imageRun(seconds > 0 ? seconds : 30, CV_8UC1, "1920x1080 mono");
        imageRun(seconds > 0 ? seconds : 30, CV_8UC3, "1920x1080 colour");
    }
    if (mode == "soak")
        soak(seconds > 0 ? seconds : 600);
    std::fflush(stdout);
    return 0;
}
