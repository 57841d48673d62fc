// Smart cameras on loopback, as the panel reads them: N fake smart cameras
// (each on its own address 127.0.0.(60+i)), each opened through the family's
// adapter as a camera view opens it, and the views' copy of the newest frame
// taken every 5 ms on the main thread, as the detection cycle does.
//
//   unshare -n sh -c 'ip link set lo up; build/bench/bench_smartcam [seconds] [WxH] [grey|colour]'
//
// For 1 and then 8 cameras, for [seconds] each (default 10; 1920x1080 grey):
// pictures per second per camera that reached the view, and the latency from
// the picture request (its arrival at the camera) to the frame in the view:
// mean, median, 99th percentile, maximum. The fake cameras run in the same
// process, so their serving and rendering load the same CPUs: a worst case.
// The goal is 20 pictures per second per camera with 8 cameras.
#include "benchmachine.h"
#include "myzorcamera.h"
#include "smartcamsim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Result {
    double perCamera = 0;
    double minPerCamera = 0;
    std::vector<double> latencyMs;
};

Result run(int cameras, int seconds, int w, int h, bool colour)
{
    std::vector<std::unique_ptr<SmartCamSim>> fakes;
    QStringList names;
    for (int i = 0; i < cameras; ++i) {
        SmartCamSim::Options o;
        o.id = QString("BENCH-%1").arg(i);
        o.address = QHostAddress(QString("127.0.0.%1").arg(60 + i));
        o.width = w;
        o.height = h;
        o.source = "pattern"; // pixel (0, 0) of frame n holds n & 255
        fakes.emplace_back(new SmartCamSim(o));
        if (!fakes.back()->start()) {
            std::fprintf(stderr, "cannot listen on %s\n", qPrintable(o.address.toString()));
            std::exit(1);
        }
        names << o.id + "@" + o.address.toString();
    }
    qputenv("MOULDPANEL_SMARTCAM_CAMERAS", names.join(';').toLatin1());
    MyZorCamera prototype;
    const QList<cameraInfo> found = prototype.FindCameras();
    std::vector<std::unique_ptr<CameraInterface>> views;
    for (const cameraInfo& info : found) {
        std::unique_ptr<CameraInterface> cam(prototype.CreateNewCamera(info));
        cam->setColor(colour);
        if (!cam->CameraOpen()) {
            std::fprintf(stderr, "camera %s did not open\n", info.serialNB);
            std::exit(1);
        }
        views.push_back(std::move(cam));
    }
    // The fake of each view, by device id order (BENCH-0 .. BENCH-7).
    std::vector<std::vector<unsigned char>> frames(views.size(), std::vector<unsigned char>(size_t(w) * h * (colour ? 4 : 1)));
    std::vector<int> counts(views.size(), 0);
    Result r;
    for (auto& v : views)
        v->CameraStart();
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (size_t i = 0; i < views.size(); ++i) {
            if (!views[i]->getImage(frames[i].data()))
                continue;
            const qint64 at = nowUs();
            ++counts[i];
            // Grey: the luma of pixel (0, 0); colour: its red after conversion
            // is not exact, so latency is taken from grey runs only.
            if (!colour) {
                const qint64 requested = fakes[i]->requestedAtUs(frames[i][0]);
                if (requested > 0)
                    r.latencyMs.push_back((at - requested) / 1000.0);
            }
        }
    });
    // A second of settling before counting.
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    poll.start(5);
    settle.exec();
    std::fill(counts.begin(), counts.end(), 0);
    r.latencyMs.clear();
    clock.restart();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = clock.elapsed() / 1000.0;
    poll.stop();
    for (auto& v : views) {
        v->CameraStop();
        v->CameraClose();
    }
    int total = 0, least = INT32_MAX;
    for (int c : counts) {
        total += c;
        least = std::min(least, c);
    }
    r.perCamera = total / elapsed / double(views.size());
    r.minPerCamera = least / elapsed;
    return r;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    int w = 1920, h = 1080;
    if (argc > 2)
        std::sscanf(argv[2], "%dx%d", &w, &h);
    const bool colour = argc > 3 && QByteArray(argv[3]) == "colour";
    qSetMessagePattern("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}");
    std::printf("machine: %s\n", qPrintable(benchMachine()));
    std::printf("pictures %dx%d %s, %d s per run, views polled every 5 ms\n", w, h, colour ? "NV21 -> RGBA" : "grey",
                seconds);
    for (int n : {1, 8}) {
        const Result r = run(n, seconds, w, h, colour);
        double mean = 0;
        for (double l : r.latencyMs)
            mean += l;
        mean = r.latencyMs.empty() ? 0 : mean / r.latencyMs.size();
        if (r.latencyMs.empty()) {
            std::printf("%d camera%s: %.1f pictures/s per camera (slowest %.1f); latency measured on grey runs only\n",
                        n, n == 1 ? "" : "s", r.perCamera, r.minPerCamera);
        } else {
            std::printf("%d camera%s: %.1f pictures/s per camera (slowest %.1f); request->view latency ms: mean %.1f, "
                        "median %.1f, p99 %.1f, max %.1f (%zu frames)\n",
                        n, n == 1 ? "" : "s", r.perCamera, r.minPerCamera, mean, percentile(r.latencyMs, 0.5),
                        percentile(r.latencyMs, 0.99), percentile(r.latencyMs, 1.0), r.latencyMs.size());
        }
        std::fflush(stdout);
    }
    return 0;
}
