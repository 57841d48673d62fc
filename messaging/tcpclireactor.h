#pragma once
#include "tcpreactor.h"

namespace QAMC {

// One outgoing connection to a host and port, made by the worker with a 100 ms
// wait; a lost connection is made again once when a caller asks for live sessions.
class TcpCliReactor : public TcpReactor {
    Q_OBJECT
public:
    TcpCliReactor();
    ~TcpCliReactor() override;
    // Some recorded session still exists, connected or not.
    bool hasSession();

public slots:
    QList<int> getAliveSession() override;
    bool isRunning() override;
    bool onStart() override;
    void onFinish() override;
};

} // namespace QAMC
