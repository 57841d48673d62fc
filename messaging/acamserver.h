#pragma once
// The device side of the smart-camera discovery protocol: answers discovery
// from every interface, applies a force-IP command addressed to this device,
// sets the clock and signals a daemon restart. The panel never builds one; it
// is the discovery half of the fake smart camera.
#include "acamwire.h"
#include "udpcore.h"

class UDP_ACam_Server : public UDP_Core {
    Q_OBJECT
public:
    explicit UDP_ACam_Server(QObject* parent = nullptr);
    ~UDP_ACam_Server() override;

    static std::string gvcp_ack_discover(const QString& devId, const QString& requester, const QString& ip,
                                         const QString& mask, const QString& gateway, const QString& mac);
    static std::string gvcp_ack_forceip(const QString& devId, const QString& requester, const QString& ip,
                                        const QString& mask, const QString& gateway, const QString& mac);
    static std::string gvcp_ack_updatetime();
    static std::string gvcp_ack_rebootdaemon();

    // The earliest clock a set-clock command may set (the build date): an
    // earlier time is a damaged or hostile command.
    static qint64 clockFloorMs();
    // Why an addressing is refused (empty when it is acceptable): the address
    // a unicast host address of its subnet, the mask contiguous, the gateway
    // 0.0.0.0 or a host of the new subnet, and the requester inside it.
    static QString addressingFault(const QString& ip, const QString& mask, const QString& gateway,
                                   const QString& requester);

signals:
    void sig_updatetime();
    void sig_rebootdaemon();

public slots:
    void AnalysisRecvMessage(sockaddr_in saclient, std::string recvbuf) override;

protected:
    // Runs one system command through the process facility (only logged off
    // the panel). A test runs the network ones in its own namespace.
    virtual void runCommand(const QString& line);

private:
    QString deviceId() const;
    void answerDiscovery(const QString& requester);
    void applyForceIp(const std::string& datagram, const QString& requester);
    void applyVendor(const std::string& datagram);
};
