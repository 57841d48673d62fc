#pragma once
#include <QAtomicInt>
#include <QObject>

// Process-wide counts of live transport objects, kept so that leaks of client
// reactors, sockets and sessions show up in tests and soak runs.
class qam_debugreport : public QObject {
    Q_OBJECT
public:
    static QAtomicInt remainCliReactor;
    static QAtomicInt remainSocket;
    static QAtomicInt remainSession;
    static qam_debugreport* _instance;
};
