// smartcam-sim: a fake smart camera on one address of this machine, for tests
// and the demo. Several can run side by side on 127.0.0.2, 127.0.0.3, ...
//
//   smartcam-sim [--id ID] [--address A] [--size WxH] [--claim WxH] [--colour | --mono]
//                [--source S] [--defect AT+FOR[/EVERY]] [--slow MS] [--bad KIND]
//
// --claim makes its parameters report another picture size than that of the
// pictures it sends (a camera lying about a huge size).
//
// With --discovery it also answers the smart-camera discovery under its id
// (run it in a network namespace of its own: it listens for broadcasts and
// answers from every interface), printing "clock set requested" and "restart
// requested" for those commands, and the raw bytes of every restart command
// as "restart command HEX"; a restart request restarts the camera program
// (connections cut, ports opened again, a stall ended). Readdressing and the
// clock go through the process facility, which off the panel only records
// them. A --mono camera refuses the NV21 format with code -3.
//
// It prints "ready ID ADDRESS" once both ports listen, then takes commands,
// one a line, on its standard input: "drop" (ports closed, connections cut),
// "up", "stall", "resume", "slow MS", "bad none|size|channels|lying|noimage|
// noresult", "defect on|off|auto". It ends when its standard input closes
// (with --forever it ignores its standard input and runs until ended).
#include "acamserver.h"
#include "smartcamsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void say(const QString& text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// The discovery responder, printing the bytes of every vendor command it
// receives, so that a test can hold them against the protocol's layout.
class RecordingResponder : public UDP_ACam_Server {
public:
    void AnalysisRecvMessage(sockaddr_in saclient, std::string recvbuf) override
    {
        quint16 code = 0, length = 0;
        if (AcamWire::readHeader(recvbuf, &code, &length) && code == AcamWire::kVendorCmd)
            say("vendor command " + QString::fromLatin1(QByteArray(recvbuf.data(), int(recvbuf.size())).toHex()));
        UDP_ACam_Server::AnalysisRecvMessage(saclient, recvbuf);
    }
};

bool command(SmartCamSim& cam, const QString& line)
{
    const QStringList w = line.simplified().split(' ', Qt::SkipEmptyParts);
    if (w.isEmpty())
        return true;
    const QString c = w[0];
    const QString arg = w.value(1);
    if (c == "drop")
        cam.setDropped(true);
    else if (c == "up")
        cam.setDropped(false);
    else if (c == "stall")
        cam.setStalled(true);
    else if (c == "resume")
        cam.setStalled(false);
    else if (c == "slow")
        cam.setSlowMs(arg.toInt());
    else if (c == "defect" && (arg == "on" || arg == "off" || arg == "auto"))
        cam.forceDefect(arg == "on" ? 1 : arg == "off" ? 0 : -1);
    else if (c == "bad") {
        SmartCamSim::Bad bad;
        if (!SmartCamSim::parseBad(arg, &bad))
            return false;
        cam.setBad(bad);
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription("Fake smart camera: control port 10401 and image port 10402 on one address.");
    p.addHelpOption();
    p.addOption({"id", "Device id.", "text", "ZCAM-0001"});
    p.addOption({"address", "Address to listen on.", "a.b.c.d", "127.0.0.2"});
    p.addOption({"size", "Picture size.", "WxH", "640x480"});
    p.addOption({"claim", "Picture size its parameters report (default: --size).", "WxH"});
    p.addOption({"colour", "NV21 pictures until the panel sets the format (else grey)."});
    p.addOption({"mono", "A mono camera: refuses the NV21 format with code -3."});
    p.addOption({"source", "What the camera shows (as the camera stand-ins' source=).", "text", "mould"});
    p.addOption({"defect", "When the mould shows a part left behind.", "AT+FOR[/EVERY]"});
    p.addOption({"slow", "Every answer this many ms late.", "ms", "0"});
    p.addOption({"bad", "Kind of bad answer.", "kind", "none"});
    p.addOption({"forever", "Ignore standard input; run until ended by a signal."});
    p.addOption({"discovery", "Answer the smart-camera discovery too."});
    p.process(app);

    SmartCamSim::Options o;
    o.id = p.value("id");
    o.address = QHostAddress(p.value("address"));
    const QStringList size = p.value("size").split('x');
    if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0 || o.address.isNull()) {
        std::fprintf(stderr, "smartcam-sim: bad --size or --address\n");
        return 2;
    }
    o.width = size[0].toInt();
    o.height = size[1].toInt();
    if (p.isSet("claim")) {
        const QStringList claim = p.value("claim").split('x');
        bool wOk = false, hOk = false;
        o.claimedWidth = claim.value(0).toDouble(&wOk);
        o.claimedHeight = claim.value(1).toDouble(&hOk);
        if (claim.size() != 2 || !wOk || !hOk || o.claimedWidth <= 0 || o.claimedHeight <= 0) {
            std::fprintf(stderr, "smartcam-sim: bad --claim\n");
            return 2;
        }
    }
    o.colour = p.isSet("colour");
    o.mono = p.isSet("mono");
    o.source = p.value("source");
    o.defect = p.value("defect");
    SmartCamSim cam(o);
    cam.setSlowMs(p.value("slow").toInt());
    if (!command(cam, "bad " + p.value("bad"))) {
        std::fprintf(stderr, "smartcam-sim: unknown --bad kind\n");
        return 2;
    }
    if (!cam.start()) {
        std::fprintf(stderr, "smartcam-sim: cannot listen on %s ports 10401/10402\n", qPrintable(o.address.toString()));
        return 1;
    }
    std::unique_ptr<UDP_ACam_Server> responder;
    if (p.isSet("discovery")) {
        responder.reset(new RecordingResponder);
        responder->systemId = o.id;
        QObject::connect(responder.get(), &UDP_ACam_Server::sig_updatetime, [] { say("clock set requested"); });
        QObject::connect(responder.get(), &UDP_ACam_Server::sig_rebootdaemon, [&cam] {
            say("restart requested");
            cam.restartProgram();
            say("restarted");
        });
    }
    say(QString("ready %1 %2").arg(o.id, o.address.toString()));

    if (p.isSet("forever"))
        return app.exec();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, int(n));
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            say((command(cam, line) ? "ok " : "unknown ") + line.simplified());
        }
    });
    return app.exec();
}
