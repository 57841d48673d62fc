#pragma once
// The settings of one network card as the card files hold them, and the
// receive-speed sample of one interface.
#include <QString>
#include <QtGlobal>

struct stu_netinfo {
    bool isdhcp = false;     // address by DHCP, else static
    bool iswifi = false;     // wireless card: written to the wireless card file
    bool ispriority = false; // the preferred card
    QString name;            // kernel interface name, the card's key
    QString address;
    QString netmask;
    QString gateway;
    QString mac;
    QString dns;
    QString status;   // kept from the file, written back unchanged
    QString describe; // shown on the tile
    bool use = true;  // wireless cards only
    QString hotname;  // wireless cards only: network name to join
    QString passwd;   // wireless cards only: its password, plain text
};

struct stu_speedinfo {
    bool isActive = false;
    quint64 lastRxBytes = 0;
    quint64 curRxBytes = 0;
    QString speedText = QStringLiteral("0 kb/s");
};
