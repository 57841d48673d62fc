/*
 * Opens and drives a pair of non-blocking broadcast UDP sockets that share one random local port.
 * The receive socket is bound to the broadcast address, so it catches replies broadcast to that
 * port. The send socket is bound to the interface address, so datagrams leave from it. The
 * constructor runs Init at once; send and recv report -1 while the pair is missing, and
 * closeSockets resets what hasSockets and localPort read.
 */
#include "broadcastsocket.h"

#include <QRandomGenerator>
#include <QtGlobal>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int openBroadcastUdp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool bindTo(int fd, unsigned int hostIp, unsigned short port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(hostIp);
    a.sin_port = htons(port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

} // namespace

CBroadcastSocket::CBroadcastSocket(unsigned int localIp, unsigned short port) : m_localIp(localIp), m_port(port)
{
    Init();
}

CBroadcastSocket::~CBroadcastSocket()
{
    closeSockets();
}

void CBroadcastSocket::closeSockets()
{
    if (m_sendSock >= 0)
        ::close(m_sendSock);
    if (m_recvSock >= 0)
        ::close(m_recvSock);
    m_sendSock = m_recvSock = -1;
    m_localPort = 0;
}

int CBroadcastSocket::Init()
{
    closeSockets();
    m_destIp = INADDR_BROADCAST;
    int recvSock = -1;
    int sendSock = -1;
    // A port already in use fails only the bind, so the same sockets retry with another random
    // port; sockets are reopened only when opening one failed or after a half-bound pair.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (recvSock < 0 || sendSock < 0) {
            if (recvSock >= 0)
                ::close(recvSock);
            if (sendSock >= 0)
                ::close(sendSock);
            recvSock = openBroadcastUdp();
            sendSock = openBroadcastUdp();
            if (recvSock < 0 || sendSock < 0)
                continue;
        }
        // bounded excludes its upper limit, so ports run from 10001 to 65535.
        const auto port = static_cast<unsigned short>(QRandomGenerator::global()->bounded(10001, 65536));
        if (!bindTo(recvSock, INADDR_BROADCAST, port))
            continue; // same sockets, another port
        if (!bindTo(sendSock, m_localIp, port)) {
            // The receive socket is bound now: start over with a fresh pair.
            ::close(recvSock);
            ::close(sendSock);
            recvSock = sendSock = -1;
            continue;
        }
        m_recvSock = recvSock;
        m_sendSock = sendSock;
        m_localPort = port;
        return 1;
    }
    // Sockets left open after the last attempt are closed, and the members stay at -1 from
    // closeSockets.
    if (recvSock >= 0)
        ::close(recvSock);
    if (sendSock >= 0)
        ::close(sendSock);
    return 1;
}

int CBroadcastSocket::send(const void* data, int length)
{
    if (m_sendSock < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(m_destIp);
    to.sin_port = htons(m_port);
    // A negative length is sent as an empty datagram; MSG_NOSIGNAL keeps a send error from raising
    // SIGPIPE.
    const ssize_t n = ::sendto(m_sendSock, data, static_cast<size_t>(qMax(length, 0)), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n < 0 ? 0 : static_cast<int>(n);
}

int CBroadcastSocket::recv(void* buffer, int size, int waitMs)
{
    if (m_recvSock < 0)
        return -1;
    pollfd p{m_recvSock, POLLIN, 0};
    int r;
    // An interrupted poll restarts with the full waitMs, so a wait hit by signals can run longer
    // than waitMs.
    do
        r = ::poll(&p, 1, waitMs);
    while (r < 0 && errno == EINTR);
    if (r <= 0 || !(p.revents & POLLIN))
        return 0;
    const ssize_t n = ::recv(m_recvSock, buffer, static_cast<size_t>(qMax(size, 0)), 0);
    return n < 0 ? 0 : static_cast<int>(n);
}
