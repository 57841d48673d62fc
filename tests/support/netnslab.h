#pragma once
// A small network of our own for tests that must put frames on a wire: two
// network namespaces made for this test process, "panel" and "camera",
// joined by a veth pair. Nothing of it touches the machine's own interfaces,
// and everything is removed again, also after a crashed earlier run.
//
// The namespaces are made with the ip tool run directly (not through the
// panel's process facility, which would only log it off the panel): they are
// the test's own scratch network, never the host's.
#include "childprocess.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class NetnsLab {
public:
    // The panel end has a name of the full 15 characters Linux allows.
    static constexpr const char* kPanelIf = "panel-cam-link0";
    static constexpr const char* kCamIf = "cam0";

    NetnsLab();
    ~NetnsLab();

    // Makes both namespaces with loopback and the veth pair up; false and the
    // reason when that cannot be done here (not root, no veth, ...).
    bool setUp(QString* why);
    void tearDown();

    const QString& panelNs() const { return m_panel; }
    const QString& camNs() const { return m_cam; }

    // Runs "ip <args>"; false (with its error text in err) when it fails.
    static bool ip(const QStringList& args, QString* err = nullptr);
    // Gives the panel end exactly these addresses ("10.99.1.10/24", ...).
    bool setPanelAddresses(const QStringList& cidrs);

private:
    static void removeStale();
    QString m_panel;
    QString m_cam;
    bool m_made = false;
};

// Moves the calling thread into a namespace until the scope ends. Sockets
// made meanwhile, and threads started meanwhile, stay in that namespace.
class NetnsScope {
public:
    explicit NetnsScope(const QString& ns);
    ~NetnsScope();
    NetnsScope(const NetnsScope&) = delete;
    NetnsScope& operator=(const NetnsScope&) = delete;
    bool ok() const { return m_ok; }

private:
    int m_home = -1;
    bool m_ok = false;
};

// A stand-in camera (tools/gige-cam-sim) on the camera end of the lab.
class SimCamera {
public:
    SimCamera(const NetnsLab& lab, const QStringList& args);
    ~SimCamera();
    // Waits (bounded) for the stand-in to listen.
    bool waitReady();
    // Waits (bounded) for a line starting with prefix and containing every
    // text of parts; returns it, or an empty text.
    QString waitLine(const QString& prefix, const QStringList& parts = {}, int timeoutMs = 10000);
    // Every line printed so far.
    QStringList lines();
    // Lines starting with prefix.
    QStringList linesStarting(const QString& prefix);
    QString errors();

private:
    void readAvailable();
    ChildProcess m_proc;
    QStringList m_lines;
    QByteArray m_partial;
};
