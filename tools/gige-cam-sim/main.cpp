// gige-cam-sim: a stand-in GigE camera for the address repair's tests and
// the demo. Run it inside a network namespace on one end of a veth pair:
//
//   gige-cam-sim --iface vb --ip 10.99.2.50 --mask 255.255.255.0 [--hold 10.99.1.20 ...]
//
// It prints "ready ..." once it listens, then one line per datagram it sees
// (discovery, forceip, arp, moved). It ends when its standard input closes.
#include "camsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Accepts only IPv4 text and returns the address in host order, so "::1" is refused.
bool parseIp(const QString& text, uint32_t* out)
{
    QHostAddress a;
    if (!a.setAddress(text) || a.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    *out = a.toIPv4Address();
    return true;
}

// Either ':' or '-' may separate the parts, so "02-00-00-00-00-01" is accepted. Each of the six
// parts must be hex no larger than 255.
bool parseMac(const QString& text, uint8_t* out)
{
    const QStringList parts = text.split(QRegularExpression("[:-]"));
    if (parts.size() != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok, 16);
        if (!ok || v > 255)
            return false;
        out[i] = uint8_t(v);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription("Stand-in GigE camera: answers GVCP discovery and force-IP, defends its address.");
    p.addHelpOption();
    p.addOption({"iface", "Ethernet interface to serve on.", "name"});
    p.addOption({"mac", "Camera MAC address.", "aa:bb:cc:dd:ee:ff", "02:00:00:00:00:01"});
    p.addOption({"ip", "Current IPv4 address.", "a.b.c.d", "0.0.0.0"});
    p.addOption({"mask", "Current subnet mask.", "a.b.c.d", "255.255.255.0"});
    p.addOption({"gateway", "Current default gateway.", "a.b.c.d", "0.0.0.0"});
    p.addOption({"maker", "Start of the manufacturer-specific text.", "text", "F622"});
    p.addOption({"model", "Model name.", "text", "GIGE-SIM"});
    p.addOption({"serial", "Serial number.", "text", "SIM0001"});
    p.addOption({"hold", "A further address to defend by ARP (repeatable).", "a.b.c.d"});
    p.addOption({"forceip", "Answer to force-IP: ok, silent, wrongid or status=N.", "mode", "ok"});
    p.addOption({"lifetime", "Seconds after which to stop at the latest.", "s", "300"});
    p.addOption({"discovery-delay", "Answer discovery this many milliseconds late.", "ms", "0"});
    p.process(app);

    CamSimConfig c;
    c.iface = p.value("iface");
    // Every parse runs into the one flag, so any bad value leads to the exit with code 2 below
    // instead of starting the camera.
    bool ok = !c.iface.isEmpty() && parseMac(p.value("mac"), c.mac) && parseIp(p.value("ip"), &c.ip)
        && parseIp(p.value("mask"), &c.mask) && parseIp(p.value("gateway"), &c.gateway);
    // A hold is appended even when its parse fails, but ok is then false and the program ends
    // before the list is used.
    for (const QString& h : p.values("hold")) {
        uint32_t ip = 0;
        ok = ok && parseIp(h, &ip);
        c.holds << ip;
    }
    c.makerPrefix = p.value("maker").toLatin1();
    c.model = p.value("model").toLatin1();
    c.serial = p.value("serial").toLatin1();
    bool delayOk = false;
    // A delay that is not a number or is negative counts as a bad argument; 0 answers discovery at
    // once.
    c.discoveryDelayMs = p.value("discovery-delay").toInt(&delayOk);
    ok = ok && delayOk && c.discoveryDelayMs >= 0;
    const QString mode = p.value("forceip");
    if (mode == "silent") {
        c.forceIpMode = CamSimConfig::Silent;
    } else if (mode == "wrongid") {
        c.forceIpMode = CamSimConfig::WrongId;
    } else if (mode.startsWith("status=")) {
        c.forceIpMode = CamSimConfig::Refuse;
        bool statusOk = false;
        // Base 0 accepts decimal or 0x-prefixed hex, as in "status=0x8006"; the cast keeps the low
        // 16 bits.
        c.refuseStatus = uint16_t(mode.mid(7).toUInt(&statusOk, 0));
        ok = ok && statusOk;
    } else if (mode != "ok") {
        ok = false;
    }
    // Exit code 2 marks bad arguments, 1 a link that could not be opened, and otherwise run's own
    // result.
    if (!ok) {
        std::fprintf(stderr, "gige-cam-sim: bad arguments (see --help)\n");
        return 2;
    }
    CamSim sim(c);
    if (!sim.open())
        return 1;
    // The lifetime is given in seconds: the default 300 becomes 300000 ms.
    return sim.run(p.value("lifetime").toInt() * 1000);
}
