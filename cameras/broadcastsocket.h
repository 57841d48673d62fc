#pragma once
// A pair of UDP sockets for talking GVCP by broadcast from one network
// interface: commands leave from the interface's address, and devices answer
// by broadcast to the same port, which the receive socket catches.

class CBroadcastSocket {
public:
    // localIp in host byte order; port is the destination port (GVCP: 3956).
    CBroadcastSocket(unsigned int localIp, unsigned short port);
    virtual ~CBroadcastSocket();
    CBroadcastSocket(const CBroadcastSocket&) = delete;
    CBroadcastSocket& operator=(const CBroadcastSocket&) = delete;

    // Sets up the socket pair on a random local port in 10001..65535. After
    // 1000 failed attempts the object keeps no sockets. Returns 1.
    int Init();

    // One datagram to 255.255.255.255:port from the send socket: bytes sent,
    // or -1 without a send socket.
    int send(const void* data, int length);
    // Waits up to waitMs (default 200 ms) for a datagram on the receive socket
    // and reads at most size bytes of it: its length, 0 on time-out or error,
    // -1 without a receive socket.
    int recv(void* buffer, int size, int waitMs = 200);

    bool hasSockets() const { return m_sendSock >= 0 && m_recvSock >= 0; }
    unsigned int localIp() const { return m_localIp; }
    // The local port of the pair (0 without sockets).
    unsigned short localPort() const { return m_localPort; }

private:
    void closeSockets();

    int m_sendSock = -1;
    int m_recvSock = -1;
    unsigned int m_localIp;
    unsigned short m_port;
    unsigned short m_localPort = 0;
    unsigned int m_destIp = 0;
};
