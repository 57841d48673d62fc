/*
 * UDP transport. Sockets opened by addListen are polled by a single listener thread, and each
 * datagram that fits is handed to AnalysisRecvMessage in the object's thread, which re-emits its
 * text as sig_sync_send_core. send_core sends through a KEL_BroadcastSocket, once or repeatedly,
 * and waits in a local event loop until the next such text arrives or the time-out expires.
 * readInterfaces fills netMap from the non-loopback interfaces at construction, and the subnet
 * lookups read it. The listen sockets belong to this object and are closed in the destructor once
 * the listener has stopped.
 */
#include "udpcore.h"

#include "deviceidentity.h"
#include "ifaddr.h"
#include "kelbroadcastsocket.h"
#include "udpaddress.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

UDP_Core::UDP_Core(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<sockaddr_in>("sockaddr_in");
    qRegisterMetaType<std::string>("std::string");
    // One thread, so at most one listener loop polls the sockets.
    m_listenPool.setMaxThreadCount(1);
    readInterfaces();
    systemId = getuuid();
}

UDP_Core::~UDP_Core()
{
    stopListen();
    QMutexLocker lock(&socketMutex);
    // The sockets are closed only after stopListen has waited for the listener, so poll no longer
    // uses them.
    for (int fd : sockets)
        if (fd >= 0)
            ::close(fd);
    sockets.clear();
}

void UDP_Core::readInterfaces()
{
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& itf : all) {
        if (itf.name() == QLatin1String("lo"))
            continue;
        char name[32] = {}, ip[32] = {}, mask[32] = {}, gw[32] = {}, mac[32] = {};
        // The name is cut to 15 bytes so that it fits the zeroed buffer with its terminating zero.
        const QByteArray n = itf.name().toLatin1().left(15);
        std::copy(n.begin(), n.end(), name);
        if (GetIfAddr(name, ip, mask, gw, mac) < 0)
            continue;
        NetBase rec{itf.name(), QString::fromLatin1(ip), QString::fromLatin1(mask), QString::fromLatin1(gw),
                    QString::fromLatin1(mac)};
        netMap.insert(rec.mac, rec);
    }
}

int UDP_Core::addListen(std::string ip, int port)
{
    qDebug().noquote() << "listen:" << QString::fromStdString(ip) + "/" + QString::number(port) << QThread::currentThreadId();
    listening = true;
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Return values: 2 when the socket or SO_BROADCAST fails, 8 when it cannot be made
    // non-blocking, 4 for a bad port or address or a failed bind, and 0 on success.
    if (s < 0 || ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        if (s >= 0)
            ::close(s);
        return 2;
    }
    if (set_socket_nonblock(s) < 0) {
        ::close(s);
        return 8;
    }
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_port = htons(static_cast<uint16_t>(port));
    if (port < 0 || port > 65535 || !UdpAddress::parse(ip, &me.sin_addr)
        || ::bind(s, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) {
        ::close(s);
        return 4;
    }
    {
        QMutexLocker lock(&socketMutex);
        sockets.append(s);
    }
    // A socket added while the listener runs is picked up at its next pass. After the listener has
    // stopped, a new one is started.
    if (!listenFuture.isRunning())
        listenFuture = QtConcurrent::run(&m_listenPool, [this] { Slot_StartListen(); });
    return 0;
}

void UDP_Core::stopListen()
{
    listening = false;
    // The wait lasts up to one poll timeout of 200 ms plus the handling of datagrams already
    // ready.
    listenFuture.waitForFinished();
}

void UDP_Core::Slot_StartListen()
{
    while (listening) {
        QList<int> copy;
        {
            QMutexLocker lock(&socketMutex);
            // The list is copied, so addListen can append under the lock while poll runs without
            // it.
            copy = sockets;
        }
        // With no sockets the listener ends by itself, and a later addListen starts it again.
        if (copy.isEmpty()) {
            listening = false;
            break;
        }
        // poll, not select: a descriptor of 1024 or more must not overrun an fd_set.
        std::vector<pollfd> fds;
        for (int fd : copy)
            if (fd >= 0)
                fds.push_back(pollfd{fd, POLLIN, 0});
        // Time-outs and errors both lead back to the listening test, so stopListen is noticed
        // within about 200 ms.
        if (::poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        for (const pollfd& p : fds)
            if (p.revents & POLLIN)
                receiveOne(p.fd);
    }
    qDebug().noquote() << "finish listening" << QThread::currentThreadId();
}

void UDP_Core::receiveOne(int fd)
{
    sockaddr_in me{};
    socklen_t meLen = sizeof me;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&me), &meLen);
    char buf[kMaxDatagram];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    // MSG_TRUNC: the datagram's real length, so that an over-long one is
    // recognised instead of being parsed as its first 2048 bytes.
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0)
        return;
    const QString route = QStringLiteral("%1/%2 <- %3/%4")
                              .arg(nint2string(me.sin_addr.s_addr))
                              .arg(ntohs(me.sin_port))
                              .arg(nint2string(from.sin_addr.s_addr))
                              .arg(ntohs(from.sin_port));
    // Because of MSG_TRUNC, n can exceed the buffer. Such a datagram is dropped whole, and its log
    // line is rate-limited separately.
    if (n > kMaxDatagram) {
        if (mayLogReceived())
            qWarning().noquote() << "UDP datagram dropped:" << route << "holds" << n << "bytes, more than" << kMaxDatagram;
        return;
    }
    const std::string recvbuf(buf, static_cast<size_t>(n));
    int held = 0;
    // allow reports in held how many received-datagram lines it suppressed before this one.
    if (m_recvLog.allow(&held)) {
        if (held > 0)
            qInfo().noquote() << "--RecvMsg" << held << "lines about received datagrams held back";
        // The log shows the text only up to the first zero byte.
        const size_t textLen = recvbuf.find('\0') == std::string::npos ? recvbuf.size() : recvbuf.find('\0');
        qInfo().noquote() << "--RecvMsg" << QStringLiteral("%1 (%2):").arg(route).arg(textLen)
                          << QString::fromUtf8(recvbuf.data(), static_cast<int>(textLen));
    }
    // Otherwise the call is queued to the object's thread, which is why sockaddr_in and
    // std::string are registered in the constructor.
    if (directDispatch || thread() == QThread::currentThread())
        AnalysisRecvMessage(from, recvbuf);
    else
        QMetaObject::invokeMethod(this, "AnalysisRecvMessage", Qt::QueuedConnection, Q_ARG(sockaddr_in, from),
                                  Q_ARG(std::string, recvbuf));
}

bool UDP_Core::mayLogReceived()
{
    int held = 0;
    const bool ok = m_badLog.allow(&held);
    if (ok && held > 0)
        qWarning().noquote() << held << "lines about refused datagrams held back";
    return ok;
}

void UDP_Core::AnalysisRecvMessage(sockaddr_in saclient, std::string recvbuf)
{
    // Through c_str only the text before the first zero byte is emitted, and the sender's address
    // is not used.
    Q_UNUSED(saclient)
    emit sig_sync_send_core(QString::fromLatin1(recvbuf.c_str()));
}

int UDP_Core::send_core(Udpsend_Cond cond, std::string msg, std::string& reply)
{
    in_addr check;
    // Negative times or unparsable addresses give 32 before anything is sent. An empty localIp is
    // accepted.
    if (cond.timeoutMs < 0 || cond.repeatMs < 0 || !UdpAddress::parse(cond.ip, &check)
        || (!cond.localIp.empty() && !UdpAddress::parse(cond.localIp, &check)))
        return 32;
    QEventLoop loop;
    KEL_BroadcastSocket sock(cond);
    bool timedOut = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // A timeout of 0 becomes 1 ms so that the loop still ends. sendOnce relies on this: it sends
    // and returns without waiting for a reply.
    timeout.start(cond.timeoutMs == 0 ? 1 : cond.timeoutMs);
    connect(
        this, &UDP_Core::sig_sync_send_core, &loop,
        [&](const QString& text) {
            if (timedOut)
                return; // a text after the time-out is not taken
            reply = text.toUtf8().toStdString();
            timeout.stop();
            loop.quit();
        },
        Qt::QueuedConnection);
    QTimer sender;
    connect(&sender, &QTimer::timeout, &loop, [&] {
        sock.send(msg);
        // With repeatMs 0 the zero-interval timer fires once, sends, and stops.
        if (cond.repeatMs == 0)
            sender.stop();
    });
    sender.start(cond.repeatMs);
    loop.exec();
    // The result is 16 when the time-out ended the wait and 0 when a reply did.
    return timedOut ? 16 : 0;
}

void UDP_Core::sendOnce(const QString& fromIp, const std::string& ip, int port, const std::string& datagram)
{
    Udpsend_Cond c;
    c.ip = ip;
    c.port = port;
    c.localIp = fromIp.toStdString();
    c.timeoutMs = 0;
    std::string reply;
    send_core(c, datagram, reply);
}

QString UDP_Core::getSameUseNet(QString ip)
{
    QString result;
    for (const NetBase& rec : netMap) {
        const QString mine = getSubNet(rec.ip, rec.mask);
        if (!mine.isEmpty() && mine == getSubNet(ip, rec.mask))
            result = rec.ip;
    }
    return result;
}

NetBase UDP_Core::foundNetBaseByIP(const QString& ip)
{
    for (const NetBase& rec : netMap)
        if (rec.ip == ip)
            return rec;
    // When no interface has this address, a default-constructed NetBase is returned.
    return NetBase();
}
