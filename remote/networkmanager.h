#pragma once
// The network card manager: the only reader of the network card files
// ("/etc/netplan/netplan_prejson.txt" wired, "/etc/netplan/wifi_prejson.txt"
// wireless), the model behind the network settings dialog. It runs the card
// script that describes the cards into those files and applies them, keeps
// the described cards that are present, samples each card's receive speed and
// scans for wireless networks.
//
// Every absolute path goes through PanelProcess::platformPath and every
// command through the process facility, so off the panel the card script and
// the wireless scan are only recorded in "commands.log", and files are written
// under MOULDPANEL_ROOT (never under the host's /etc).
#include "netinfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTimer;

class NetworkManager : public QObject {
    Q_OBJECT
public:
    // The single manager, made on the first call (GUI thread only).
    static NetworkManager* getInstance();

    // Runs the card script when the wired card file is missing or `force`,
    // then rebuilds cardArray from the described cards that are present. True
    // when at least one is.
    bool initnetcard(bool force);
    // The busy box's job: runs the card script and waits for it.
    void run_upnetcard();
    // The cards of cardArray by name.
    QMap<QString, stu_netinfo> readNetInfo();
    static stu_netinfo json2stu(QJsonObject object);
    static QJsonObject stu2json(const stu_netinfo& info);
    // Present interfaces grouped by the first three octets of their address:
    // prefix -> "name;name;...".
    QMap<QString, QString> NetInfoChk();
    // Stops any speed sampling; when `on`, samples every `interval` ms.
    void NDSpeed_Touch(bool on, int interval);
    // Names of the wireless networks that the card `interfaceName` sees,
    // scanned behind the busy box; empty for an empty or invalid name.
    QList<QString> getHotPoints(const QString& interfaceName);
    // The busy box's job of getHotPoints.
    void run_wireless();

    static bool isWifi(const QString& interfaceName);
    static bool chkIPformat(const QString& text);
    static bool getProcessAlive(const QString& programName);

    // Writes both card files from these cards (wireless ones into the
    // wireless file), each replaced whole or not at all, the wireless file
    // readable by its owner only. Nothing is written when a card's settings
    // fail NetSettingCheck::cardProblem; `problem` then says why. True when
    // both files were written (or, off the panel without a root, recorded).
    bool writeCardFiles(const QList<stu_netinfo>& cards, QString* problem = nullptr);

    // The parts of one sampling step, on what they read.
    // The interfaces that are up and broadcast, each with whether its link
    // runs, from "/sys/class/net/<name>/flags" and ".../operstate": the
    // figures "ifconfig" prints, read without starting a program (the
    // sampling runs on the GUI thread every half second).
    static QMap<QString, bool> interfaceFlags();
    // Lists every interface of `running` in speedMap and marks those whose
    // link does not run inactive.
    void applyInterfaceFlags(const QMap<QString, bool>& running);
    // "/proc/net/dev": the speed of every sampled interface since the last
    // sample, taken `seconds` ago. An interface's first sample (since the
    // sampling started) and a counter that went back only prime the counter.
    void applyReceiveCounters(const QString& procNetDev, float seconds = 2.5f);
    // One tick of the sampling timer.
    void sampleStep();
    // "1.00mb/s", "1.00kb/s", "400.00b/s" for a speed in bytes per second.
    static QString speedText(float bytesPerSecond);
    // The wireless network names in "iwlist <card> scan" output, each once,
    // none empty, in the order of the output.
    static QList<QString> parseScan(const QString& scanOutput);
    // Interfaces listed in "/proc/net/dev", without "lo".
    static QStringList interfaceList();

    static QString wiredCardFile();    // "/etc/netplan/netplan_prejson.txt" as this run sees it
    static QString wirelessCardFile(); // "/etc/netplan/wifi_prejson.txt" as this run sees it
    static const char* const kCardScript;
    static const char* const kNoCardText;
    static const char* const kNicsChangedText;

    QJsonArray cardArray;
    QString errorInfo;
    QTimer* speedTimer = nullptr;
    QMap<QString, stu_speedinfo> speedMap;
    int speedTick = 0;
    QString wifiCardName;
    QList<QString> hotPoints;
    QString priorityCardName;

private:
    NetworkManager();
    // Runs `job` on a pool thread behind the busy box, modally.
    static void runBehindBusyBox(void (NetworkManager::*job)(), NetworkManager* self);

    QSet<QString> m_primed; // interfaces whose counter the sampling has read
};
