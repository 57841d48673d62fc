#pragma once
// Puts the test process, before it makes any thread, into network and IPC
// namespaces of its own with the loopback interface up: the fake relay can
// take 127.0.0.1:10431 and the video hand-off its fixed keys while other tests
// run, and nothing reaches the host's network or its shared memory.
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

inline bool enterPrivateNamespaces()
{
    if (unshare(CLONE_NEWNET | CLONE_NEWIPC) != 0) {
        std::perror("unshare(CLONE_NEWNET | CLONE_NEWIPC)");
        return false;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    close(fd);
    if (!ok)
        std::perror("bringing lo up");
    return ok;
}

// QTEST_MAIN / QTEST_GUILESS_MAIN run inside the private namespaces.
#define PRIVATE_NS_TEST_MAIN(TestObject, AppClass)                                                                    \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        if (!enterPrivateNamespaces())                                                                                 \
            return 1;                                                                                                  \
        AppClass app(argc, argv);                                                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
