#pragma once
// A program a test or benchmark starts (the panel, the IO-board simulator, a
// display server, a camera stand-in) that ends with the process that started
// it. CTest ends a test past its time-out with SIGKILL, which no destructor
// hears: without this the panel and its simulator went on running, holding
// pseudo-terminals and polling, long after their test.
//
// The child is sent SIGTERM when the thread that started it ends (that is
// how the kernel tells a parent's death): start it from the thread that
// lives as long as it should, the main thread in practice.
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

class ChildProcess : public QProcess {
public:
    explicit ChildProcess(QObject* parent = nullptr) : QProcess(parent) {}

protected:
    // Runs in the child between fork and exec. A parent that ended before
    // the request was made is not told again: the child then ends at once.
    void setupChildProcess() override
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != starter)
            ::_exit(127);
    }

private:
    const pid_t starter = ::getpid();
};
