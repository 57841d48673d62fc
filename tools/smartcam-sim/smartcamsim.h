#pragma once
// A fake smart camera of our own: answers the camera's requests on its
// control port (parameters, commands) and image port (pictures) at one
// address, with the synthetic mould of the camera stand-ins as its picture.
// Everything runs in a thread of its own, so a test may block its own thread
// (or wait in nested event loops) while the camera answers.
//
// Switches, each usable at any time from any thread: dropped (both ports
// closed: connections cut and refused), stalled (requests read, never
// answered), slow (every answer that many ms late), a kind of bad answer,
// and the defect (a part left behind in the mould).
#include "simscene.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>
#include <opencv2/core.hpp>

class CTask_FormData;
namespace QAMC {
class TcpServReactor;
}

class SmartCamSim : public QObject {
    Q_OBJECT
public:
    enum class Bad {
        None,
        Size,     // a well-formed picture two columns wider than the camera's size
        Channels, // a three-channel picture of the camera's size
        Lying,    // a picture part whose description does not match its bytes,
                  // beside a 2x2 picture
        NoImage,  // a picture answer with its head only
        NoResult, // parameter and command answers without "result"
    };
    static bool parseBad(const QString& text, Bad* bad);

    struct Options {
        QString id = "ZCAM-0001";
        QHostAddress address = QHostAddress("127.0.0.2");
        quint16 controlPort = 10401;
        quint16 imagePort = 10402;
        int width = 640;
        int height = 480;
        // The size its parameters report, when it lies about it (0: the
        // pictures' size). Only reported: pictures keep width x height.
        double claimedWidth = 0;
        double claimedHeight = 0;
        bool colour = false; // NV21 pictures until the panel sets the format
        bool mono = false;   // a mono camera: refuses NV21 with code -3
        QString source = "mould";
        QString defect;      // schedule "AT+FOR[/EVERY]", empty: never
    };

    explicit SmartCamSim(const Options& options);
    ~SmartCamSim() override;

    // Listens on both ports; false when either cannot be bound.
    bool start();
    void setDropped(bool dropped);
    void setStalled(bool stalled);
    // What a restart of the camera program does: connections cut, ports
    // closed and opened again, a stall ended.
    void restartProgram();
    int restarts() const { return m_restarts.load(); }
    void setSlowMs(int ms);
    void setBad(Bad bad);
    // 1 always show the part left behind, 0 never, -1 follow the schedule.
    void forceDefect(int mode);
    // The code answered for a parameter or command of this name (default 0).
    void setResultCode(const QString& name, int code);

    // What it has seen and served.
    QStringList paths() const;
    QList<QJsonObject> bodies(const QString& path) const;
    int picturesServed() const { return m_served.load(); }
    cv::Mat lastPicture() const;
    QJsonObject parameters() const;
    bool playing() const { return m_playing.load(); }
    bool listening() const;
    // When the request for the latest picture whose frame number has this
    // low byte arrived (steady clock, microseconds); 0 when none. With the
    // "pattern" source a grey picture's first byte is that low byte.
    qint64 requestedAtUs(int lowByte) const;
    const Options& options() const { return m_options; }

private:
    void onRequest(CTask_FormData request);
    void answer(const CTask_FormData& request, qint64 arrivedUs);
    CTask_FormData pictureAnswer(const CTask_FormData& request, qint64 arrivedUs);
    bool openPorts();
    void closePorts();
    // Runs f in the camera's thread and waits for it.
    void inThread(const std::function<void()>& f);

    Options m_options;
    QThread m_thread;
    QObject* m_context = nullptr; // lives in m_thread
    std::unique_ptr<QAMC::TcpServReactor> m_control; // made and ended in m_thread
    std::unique_ptr<QAMC::TcpServReactor> m_image;
    sim::ImageSource m_scene;
    sim::Clock m_clock;
    mutable QMutex m_lock;
    QJsonObject m_params;
    QMap<QString, int> m_codes;
    QStringList m_paths;
    QList<QPair<QString, QJsonObject>> m_bodies;
    cv::Mat m_lastPicture;
    Bad m_bad = Bad::None;
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_dropped{false};
    std::atomic<int> m_slowMs{0};
    std::atomic<int> m_served{0};
    std::atomic<int> m_restarts{0};
    std::atomic<bool> m_playing{false};
    long m_frame = 0;
    qint64 m_arrivedUs[256] = {}; // under m_lock
};
