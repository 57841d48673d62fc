/*
 * Builds the one-shot UDP sender. The constructor checks the destination, then tries random local
 * ports until one socket is fully set up. send() transmits one datagram and logs both endpoints
 * with the payload as text. Without a descriptor or a parsed destination, every send returns -1.
 */
#include "kelbroadcastsocket.h"

#include "udpaddress.h"

#include <QDebug>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

int set_socket_nonblock(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return -1;
    return ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

unsigned short RandPort()
{
    for (;;) {
        // Masking with 0xffff keeps the draw in port range. The loop has no fixed bound and
        // redraws until the value lands above 10000 and outside the ten protocol ports.
        const unsigned short p = static_cast<unsigned short>(std::rand() & 0xffff);
        if (p > 10000 && (p < 10410 || p > 10419))
            return p;
    }
}

KEL_BroadcastSocket::KEL_BroadcastSocket(Udpsend_Cond c) : cond(std::move(c))
{
    dest.sin_family = AF_INET;
    dest.sin_port = htons(static_cast<uint16_t>(cond.port));
    // Port 0 or a port above 65535 marks the destination invalid, even though htons above already
    // truncated the value.
    m_destValid = cond.port > 0 && cond.port < 65536 && UdpAddress::parse(cond.ip, &dest.sin_addr);

    in_addr local;
    local.s_addr = htonl(INADDR_ANY);
    if (!cond.localIp.empty() && !UdpAddress::parse(cond.localIp, &local))
        return;
    // There are up to 1000 tries, each with a fresh socket and a new random port. A failed option
    // or bind closes that socket and draws again; when every try fails, sock stays -1.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            continue;
        const int on = 1;
        sockaddr_in me{};
        me.sin_family = AF_INET;
        me.sin_addr = local;
        me.sin_port = htons(RandPort());
        if (::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 && set_socket_nonblock(s) >= 0
            && ::bind(s, reinterpret_cast<sockaddr*>(&me), sizeof me) == 0) {
            sock = s;
            return;
        }
        ::close(s);
    }
}

KEL_BroadcastSocket::~KEL_BroadcastSocket()
{
    if (sock >= 0)
        ::close(sock);
}

int KEL_BroadcastSocket::send(std::string msg)
{
    return send(msg.data(), static_cast<int>(msg.size()));
}

int KEL_BroadcastSocket::send(const void* data, int len)
{
    if (sock < 0 || !m_destValid || len < 0)
        return -1;
    const ssize_t n = ::sendto(sock, data, static_cast<size_t>(len), 0, reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
    sockaddr_in me{};
    socklen_t meLen = sizeof me;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&me), &meLen);
    const QByteArray bytes(static_cast<const char*>(data), len);
    // The payload is logged only up to its first zero byte, so binary data shows cut short.
    const int z = bytes.indexOf('\0');
    qInfo().noquote() << "--SendMsg"
                      << QStringLiteral("%1/%2 -> %3/%4 (%5):")
                             .arg(nint2string(me.sin_addr.s_addr))
                             .arg(ntohs(me.sin_port))
                             .arg(nint2string(dest.sin_addr.s_addr))
                             .arg(ntohs(dest.sin_port))
                             .arg(len)
                      << QString::fromUtf8(z < 0 ? bytes : bytes.left(z));
    return static_cast<int>(n);
}
