#pragma once
// The panel's side of the smart-camera discovery protocol: finds the cameras,
// moves each to a free address in the subnet of the panel interface that
// found it, sends the time and restarts the camera daemons of a camera's
// subnet.
//
// Every acknowledgement is hostile until checked: its real length, a
// zero-terminated id of printable ASCII, at most kMaxDevices devices, and a
// unicast camera address (inside the requester's subnet for a force-IP ack).
#include "acamwire.h"
#include "udpcore.h"

#include <QMap>
#include <QSet>

class UDP_ACam_Client : public UDP_Core {
    Q_OBJECT
public:
    static constexpr int kMaxDevices = 12;

    explicit UDP_ACam_Client(QObject* parent = nullptr);
    ~UDP_ACam_Client() override;

    QMap<QString, gvcp_discover_ack_payload> findCamera();
    void ActForceIP();
    void ActUpdateTime();
    void ActRebootDaemon(const QString& devId);

    static std::string gvcp_cmd_discover();
    static std::string gvcp_cmd_forceip(const QString& ip, const QString& mask, const QString& gateway,
                                        const QString& devId);
    static std::string gvcp_cmd_uptime();
    static std::string gvcp_cmd_rebootdaemon();

    QMap<QString, gvcp_discover_ack_payload> deviceMap;

public slots:
    void AnalysisRecvMessage(sockaddr_in saclient, std::string recvbuf) override;

protected:
    // True when another host already holds ip on the interface (ARP).
    virtual bool addressInUse(const NetBase& itf, const QString& ip);

private:
    void wait(int ms);
    void takeDiscoveryAck(const std::string& datagram);
    void takeForceIpAck(const std::string& datagram);

    // Ids whose force-IP ack came in since the last discovery: a late
    // discovery ack must not put their old address back.
    QSet<QString> m_readdressed;
    // The operations wait in nested event loops; a second one started from
    // inside such a wait (a timer of the caller) returns at once.
    bool m_busy = false;
};
