#pragma once
// A monitoring client and the fake relay on 127.0.0.1:10431, in a working
// folder of their own: the configuration file, the gated command log, and a
// link brought to a chosen state.
#include "network.h"
#include "relaysim.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace linkfixture {

inline const QString kHeartbeat = QStringLiteral("/inline/bymain/heartbeat");

inline void writeConfig(const QByteArray& json)
{
    QDir().mkpath("cnt_net");
    QFile f("cnt_net/config.json");
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(json);
}

inline QString commandLog()
{
    QFile f("commands.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline QJsonObject allFlags(bool cntserver, bool reg, bool okimg = false, bool video = false)
{
    return QJsonObject{{"cntserver", cntserver}, {"register", reg}, {"needokimg", okimg}, {"needvideo", video}};
}

// Waits until the relay work that the client handed to its link thread has
// ended and its outcome has been taken up.
inline bool settled(QAM_NETMN* c, int timeoutMs = 10000)
{
    return QTest::qWaitFor([c] { return !c->relayWorkUnderWay(); }, timeoutMs);
}

inline QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace linkfixture

// Owns the folder, the relay and the client of one test function.
class LinkFixture {
public:
    QTemporaryDir dir;
    RelaySim relay;
    std::unique_ptr<QAM_NETMN> client;

    LinkFixture() { QDir::setCurrent(dir.path()); }
    ~LinkFixture()
    {
        client.reset();
        relay.stop();
    }

    // A client made from the given configuration file.
    QAM_NETMN* make(const QByteArray& config)
    {
        linkfixture::writeConfig(config);
        client = std::make_unique<QAM_NETMN>();
        return client.get();
    }

    // Networking on, the relay answering with the flags, the link started
    // and one heartbeat answered.
    bool ready(const QJsonObject& flags = linkfixture::allFlags(true, true))
    {
        relay.setFlags(flags);
        if (!relay.listening() && !relay.start(10431))
            return false;
        if (!client)
            make(R"({"device_worknetfunc": true})");
        client->InitStart();
        return linkfixture::settled(client.get()) && answeredHeartbeat();
    }

    // Sends a heartbeat and waits until its answer has been digested.
    bool answeredHeartbeat()
    {
        const int before = relay.count(linkfixture::kHeartbeat);
        answered = false;
        auto c = QObject::connect(client.get(), &QAM_NETMN::heartbeatAnswered, client.get(), [this] { answered = true; });
        client->sndHeartBeat();
        const bool sent = QTest::qWaitFor([&] { return relay.count(linkfixture::kHeartbeat) > before; }, 5000);
        const bool ok = sent && QTest::qWaitFor([&] { return answered; }, 5000);
        QObject::disconnect(c);
        return ok;
    }

private:
    bool answered = false;
};
