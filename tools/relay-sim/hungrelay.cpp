/*
 * Opens a raw loopback socket that listens but is never accepted from, and can connect a Qt client
 * to it to occupy the queue.
 */
#include "hungrelay.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

HungRelay::~HungRelay()
{
    m_filler.reset();
    // This close also covers a start that failed after socket() succeeded.
    if (m_fd >= 0)
        close(m_fd);
}

bool HungRelay::start(quint16 port, int backlog, bool fillQueue)
{
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return false;
    const int one = 1;
    // SO_REUSEADDR lets a new run bind the port while earlier connections are still in TIME_WAIT.
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_fd, backlog) != 0)
        return false;
    if (!fillQueue)
        return true;
    m_filler = std::make_unique<QTcpSocket>();
    m_filler->connectToHost(QHostAddress::LocalHost, port);
    // Waits up to ten seconds for the filler connection to land in the queue.
    return m_filler->waitForConnected(10000);
}
