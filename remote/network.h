#pragma once
#include <QObject>

// The monitoring client: reports to the remote monitoring service through the
// local relay program.
class QAM_NETMN : public QObject {
    Q_OBJECT
public:
    QAM_NETMN();
    static QAM_NETMN* __instance;
    void InitStart();
    // 1 ready; -1 networking disabled; -2 relay not connected; -3 server not
    // connected; -4 device not registered.
    int isAllowSnd() const { return -1; }
};
