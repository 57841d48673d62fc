#pragma once
// The common base of the UDP protocol objects: the table of local IPv4
// interfaces, the device identity, listening sockets served by a listener
// thread of the object's own, and send_core, which sends one datagram and
// waits in a local event loop for a reply.
#include "logratelimiter.h"
#include "udprecords.h"

#include <QFuture>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <netinet/in.h>
#include <string>

Q_DECLARE_METATYPE(sockaddr_in)
Q_DECLARE_METATYPE(std::string)

class UDP_Core : public QObject {
    Q_OBJECT
public:
    // The largest datagram handed over; a longer one is dropped whole.
    static constexpr int kMaxDatagram = 2048;

    explicit UDP_Core(QObject* parent = nullptr);
    ~UDP_Core() override;

    // 0 ok, 2 SO_BROADCAST failed, 8 non-blocking mode failed, 4 bind failed
    // (also for an ip that is not a dotted IPv4 address).
    int addListen(std::string ip, int port);
    // Ends the listener and waits for it (at most one 200 ms pass).
    void stopListen();
    // 0 a reply came (in reply), 16 time-out, 32 invalid parameters (negative
    // times, a destination or local address that is not a dotted IPv4
    // address): nothing is sent then.
    int send_core(Udpsend_Cond cond, std::string msg, std::string& reply);
    // The ip of the interface whose subnet holds ip (the last one in key order); empty when none.
    QString getSameUseNet(QString ip);
    // The first interface whose ip equals ip; all fields empty when none.
    NetBase foundNetBaseByIP(const QString& ip);

    QString systemId;
    bool directDispatch = false;
    QString errorText;
    QMap<QString, NetBase> netMap;
    QFuture<void> listenFuture;
    std::atomic<bool> listening{false};
    QList<int> sockets;
    QMutex socketMutex;

signals:
    void sig_sync_send_core(QString recv);

public slots:
    void Slot_StartListen();
    // recvbuf holds exactly the bytes of the datagram. The base version emits
    // its text up to the first zero byte as a reply.
    virtual void AnalysisRecvMessage(sockaddr_in saclient, std::string recvbuf);

protected:
    // Sends one datagram from fromIp without waiting for a reply (the
    // shortest wait of send_core); answers come in through the listener.
    void sendOnce(const QString& fromIp, const std::string& ip, int port, const std::string& datagram);
    // Reads the interface table anew (every interface but "lo").
    void readInterfaces();
    // For per-datagram log lines (refusals, dashes): false when the line is to be
    // held back, so that a flood cannot fill the log.
    bool mayLogReceived();

private:
    void receiveOne(int fd);

    // The listener's own thread: listeners never hold threads of the global
    // pool that the busy boxes run on.
    QThreadPool m_listenPool;
    LogRateLimiter m_recvLog;
    LogRateLimiter m_badLog;
};
