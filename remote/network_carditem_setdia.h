#pragma once
// The editor of one network card: connection mode (static or DHCP), the
// preferred-card box, address, mask, gateway and DNS server, and for a
// wireless card whether it is used, the network to join (from a scan) and
// its password. Its OK refuses, with a warning, settings that would cut the
// card off (see NetSettingCheck::cardProblem).
#include "ccomp_dialogframe.h"
#include "netinfo.h"

class Network_CardItem_SetDia : public CComp_DialogFrame {
    Q_OBJECT
public:
    Network_CardItem_SetDia(stu_netinfo info, QWidget* parent = nullptr);

    // The card as the editor's widgets set it.
    stu_netinfo getNetINfo();

    stu_netinfo cardInfo;

public slots:
    void acceptDialog() override;
};
