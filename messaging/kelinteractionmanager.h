#pragma once
// The text device protocol: "<role;number;fields...>" messages over UDP
// between A (configures), S (eight inputs and outputs) and C (pairs with S)
// devices, on ports 10410 (A), 10411 (S) and 10412 (C). The manager parses
// every message on the listener thread, answers as S or C and sends A's
// messages. It opens no port of its own: its owner calls addListen.
#include "kelprocotol.h"
#include "udpcore.h"

class KEL_Interaction_Manager : public UDP_Core {
    Q_OBJECT
public:
    static constexpr int kPortA = 10410;
    static constexpr int kPortS = 10411;
    static constexpr int kPortC = 10412;

    KEL_Interaction_Manager();
    ~KEL_Interaction_Manager() override;

    void initialize();

    bool smartcamera_send_a2s01_discover();
    bool smartcamera_send_a2c21_discover();
    // The modify senders carry fixed group data; the addresses can be moved
    // (tests use their own network).
    bool smartcamera_send_a2s02_modifycells(const QString& dest = QStringLiteral("192.168.103.10"),
                                            const QString& cAddress = QStringLiteral("192.168.103.15"));
    bool smartcamera_send_a2c22_modifycells(const QString& dest = QStringLiteral("192.168.103.15"));
    bool smartcamera_send_a2s07_allstate();

    bool chkThroughPermit(QString id);

    // The directed broadcast of a subnet (ip | ~mask); "255.255.255.255" when
    // either text is not an address.
    static QString directedBroadcast(const QString& ip, const QString& mask);

    KEL_Procotol_Struct group;
    // How long a sender waits for the device's answer. The devices answer
    // within a few milliseconds on their own segment; tests on a loaded
    // machine give it longer so that the answer, not the scheduler, decides.
    int replyWaitMs = 100;
    // The process-wide manager: the first one built, while it lives.
    static KEL_Interaction_Manager* __instance;

signals:
    void sig_do_req_a2s01_discover(KEL_Procotol_Struct Procotol);
    void sig_do_req_a2s02_modifycells(KEL_Procotol_Struct Procotol);
    void sig_do_rsp_s2c03_heartbeat(KEL_Procotol_Struct Procotol);
    void sig_do_rsp_s2c04_needrepair(KEL_Procotol_Struct Procotol);
    void sig_do_req_c2s06_outputstate(KEL_Procotol_Struct Procotol);
    void sig_do_req_a2s07_allstate(KEL_Procotol_Struct Procotol);
    void sig_do_req_a2c21_discover(KEL_Procotol_Struct Procotol);
    void sig_do_req_a2c22_modifycells(KEL_Procotol_Struct Procotol);
    void sig_do_req_s2c04_needrepair(KEL_Procotol_Struct Procotol);
    void sig_do_rsp_a2s07_allstate(KEL_Procotol_Struct Procotol);
    void sig_do_req_s2c05_inputstate(KEL_Procotol_Struct Procotol);

public slots:
    void AnalysisRecvMessage(sockaddr_in saclient, std::string recvbuf) override;
    void do_req_a2s02_modifycells(KEL_Procotol_Struct Procotol);
    void do_req_s2c03_heartbeat(KEL_Procotol_Struct Procotol);
    void do_req_s2c05_inputstate(KEL_Procotol_Struct Procotol);
    void do_req_c2s06_outputstate(KEL_Procotol_Struct Procotol);
    void do_req_a2c22_modifycells(KEL_Procotol_Struct Procotol);

private:
    bool permitted(const KEL_Procotol_Struct& p, const char* label);
    void handTo(const char* handler, const KEL_Procotol_Struct& p);
    bool broadcastDiscover(const char* text, int port);
    bool sendAndWait(const QString& dest, int port, const QString& reference, const QString& text);
    void answer(const KEL_Procotol_Struct& to, int port, const QString& text);
};
