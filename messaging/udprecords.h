#pragma once
// Records shared by the UDP protocol objects: one local network interface and
// the parameters of one send.
#include <QString>

#include <string>

// One local IPv4 interface; mac is six lower-case "%02x" bytes joined by ":".
struct NetBase {
    QString name;
    QString ip;
    QString mask;
    QString gateway;
    QString mac;
};

// The parameters of one UDP send (UDP_Core::send_core).
struct Udpsend_Cond {
    std::string ip = "255.255.255.255"; // destination, dotted IPv4
    int port = 10411;                   // destination port
    std::string localIp = "0.0.0.0";    // local address to bind; empty means any
    int timeoutMs = 100;                // wait for a reply
    int repeatMs = 0;                   // resend period; 0 sends once
};
