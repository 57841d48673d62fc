#pragma once
// A relay that hangs: it listens on 127.0.0.1 and never accepts. With a
// backlog of 0 one connection of its own fills the accept queue, so the kernel
// leaves every later connection attempt unanswered and a connect waits for
// its caller's limit. With a larger backlog connections complete and are
// never read from.
#include <QTcpSocket>

#include <memory>

class HungRelay {
public:
    HungRelay() = default;
    ~HungRelay();
    HungRelay(const HungRelay&) = delete;
    HungRelay& operator=(const HungRelay&) = delete;

    // Listens on the port; with fillQueue, takes the accept queue's one place.
    bool start(quint16 port, int backlog, bool fillQueue);

private:
    int m_fd = -1;
    std::unique_ptr<QTcpSocket> m_filler;
};
