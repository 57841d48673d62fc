#pragma once
// The tile of one network card in the network settings dialog: its name,
// hardware address, receive speed, address data and description, a green
// (running) or red mark, and a button that opens the card editor.
#include "netinfo.h"

#include <QWidget>

class QLabel;

class Network_CardItem : public QWidget {
    Q_OBJECT
public:
    Network_CardItem(stu_netinfo info, QWidget* parent = nullptr);

    // Green mark when the card runs with traffic, red otherwise.
    void chgHardWare(bool active);
    void updateSpeed(const QString& text);

    stu_netinfo cardInfo;
    QLabel* speedLabel = nullptr;

signals:
    // An edited card asks the dialog to apply all cards.
    void sigUpdateAll();

public slots:
    void reload_information(stu_netinfo newinfo);
    // Runs the card editor; an accepted edit is kept and applied.
    void slotChgCardInfo();
};
