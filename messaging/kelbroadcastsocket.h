#pragma once
// The one-shot sending socket of UDP_Core::send_core: bound to the chosen local
// address and a random port, broadcast allowed, non-blocking.
#include "udprecords.h"

#include <netinet/in.h>
#include <string>

// Adds O_NONBLOCK to the descriptor; the result of setting the flags (-1 on failure).
int set_socket_nonblock(int fd);
// A sending port in 10001..65535, never one of 10410..10419 (the text device
// protocol's ports).
unsigned short RandPort();

class KEL_BroadcastSocket {
public:
    // An empty localIp binds to any address; a localIp that is not a dotted
    // IPv4 address leaves the socket without a descriptor.
    explicit KEL_BroadcastSocket(Udpsend_Cond cond);
    ~KEL_BroadcastSocket();
    KEL_BroadcastSocket(const KEL_BroadcastSocket&) = delete;
    KEL_BroadcastSocket& operator=(const KEL_BroadcastSocket&) = delete;

    // Bytes sent, or -1 (also without a descriptor or a valid destination).
    int send(std::string msg);
    int send(const void* data, int len);

    Udpsend_Cond cond;
    int sock = -1; // -1: none (0 is a valid descriptor)
    sockaddr_in dest{};

private:
    bool m_destValid = false;
};
