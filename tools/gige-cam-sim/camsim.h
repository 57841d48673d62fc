#pragma once
// A stand-in GigE camera on one Ethernet interface. It owns no address of the
// host's IP stack: like a real camera it has its own MAC and IPv4 address and
// speaks on the link through a packet socket. It answers GVCP discovery
// (broadcast or unicast to its address), the vendor and standard force-IP
// commands addressed to its MAC, and ARP requests for its address and for any
// further addresses it is told to hold. Everything it receives is reported as
// one line on standard output for the tests.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdint>

struct CamSimConfig {
    QString iface;
    uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    uint32_t ip = 0;      // host order; 0: no address
    uint32_t mask = 0;
    uint32_t gateway = 0;
    QByteArray makerPrefix = "F622"; // start of the manufacturer-specific text
    QByteArray model = "GIGE-SIM";
    QByteArray serial = "SIM0001";
    QList<uint32_t> holds; // further addresses defended by ARP only
    enum ForceIpMode { AckOk, Silent, WrongId, Refuse } forceIpMode = AckOk;
    uint16_t refuseStatus = 0x8006;
    int discoveryDelayMs = 0; // a camera slow to answer discovery
};

class CamSim {
public:
    explicit CamSim(const CamSimConfig& config) : m_cfg(config) {}
    // Opens the link; false (with a message on standard error) when it cannot.
    bool open();
    // Serves until standard input closes or lifetimeMs has passed.
    int run(int lifetimeMs);

private:
    void onFrame(const uint8_t* f, int n);
    void onArp(const uint8_t* f, int n);
    void onUdp(const uint8_t* f, int n);
    void onGvcp(const uint8_t* srcMac, uint32_t srcIp, uint16_t srcPort, const uint8_t* g, int n);
    QByteArray discoveryAck(uint16_t id) const;
    // Sends a UDP datagram from our address and port 3956; broadcast when
    // dstMac is null.
    void sendUdp(const uint8_t* dstMac, uint32_t dstIp, uint16_t dstPort, const QByteArray& payload);
    void sendFrame(const QByteArray& frame);
    bool holds(uint32_t ip) const;
    // Sends the delayed answers that are due; the milliseconds until the
    // next one, or -1 for none.
    int sendDue();

    struct Delayed {
        qint64 dueMs;
        bool broadcast;
        uint8_t mac[6];
        uint32_t ip;
        uint16_t port;
        QByteArray payload;
    };
    QList<Delayed> m_delayed; // in the order they are due
    QElapsedTimer m_clock;

    CamSimConfig m_cfg;
    int m_fd = -1;
    int m_ifIndex = 0;
};

// Text helpers shared by the reports.
QString ipText(uint32_t hostOrder);
QString macText(const uint8_t* mac);

