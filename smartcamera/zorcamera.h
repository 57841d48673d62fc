#pragma once
// One opened smart camera on the panel's side: the control connection
// (parameters and commands), the parameter snapshot, the callbacks of the
// handle API's user and the picture thread with its own image connection.
//
// The operations are called from one thread (the GUI thread); each request
// waits in a nested event loop of that thread, at most its time-out.
#include "cameraimage.h"
#include "cameraparam.h"
#include "tcpmanagerclient.h"
#include "zorcameradevinfo.h"

#include <QMutex>
#include <QObject>
#include <atomic>

class ImageThread;

class ZorCamera : public QObject, public CameraParam, public CameraImage {
    Q_OBJECT
public:
    using ImageCallback = void (*)(cv::Mat, void*);
    using StatusCallback = void (*)(unsigned int, unsigned int, void*);

    // Copies the record and connects the control port; see controlConnected.
    explicit ZorCamera(const tZorCameraDevInfo* info);
    // Ends the picture thread (waiting for it) before anything else goes: no
    // callback comes after this returns.
    ~ZorCamera() override;

    // {"play": 1}, then the picture thread runs. The camera's "play" code.
    int start();
    // The picture thread stops in any case; {"play": 0} is sent only over a
    // connected image channel, else -2.
    int stop();
    int setHDR(bool on);
    int commonCall(const char* name, char* out, unsigned int value);
    void requestGetParams(const QStringList& names, QMap<QString, QVariant>& out, bool full);
    QMap<QString, QVariant> requestSetParams(const QMap<QString, QVariant>& params);

    // The picture thread's hand-over: the image callback, when one is set
    // (a frame that finds none is dropped).
    void deliver(const cv::Mat& picture);
    void setImageCallback(ImageCallback callback, void* user);

    // The owner wants the object gone while one of its requests still waits
    // on the stack: the picture thread ends now, the object is deleted when
    // the outermost request returns. Returns true when it was deleted at once.
    bool dispose();
    bool busy() const { return m_depth > 0; }

    ImageCallback imageCallback = nullptr;
    void* imageCallbackUser = nullptr;
    StatusCallback statusCallback = nullptr;
    void* statusCallbackUser = nullptr;
    TcpManager_Client controlClient;
    TcpManager_Client imageClient;
    ImageThread* imageThread = nullptr;
    bool controlConnected = false;
    std::atomic<bool> imageConnected{false};
    tZorCameraDevInfo devInfo;

    QString address() const;

public slots:
    int requestImage(cv::Mat& image, QJsonObject& imageHead, int timeoutMs);
    void recvImage(cv::Mat image);

private:
    friend class ZorCameraCall;
    int m_depth = 0;
    bool m_doomed = false;
    QMutex m_callbackLock;
};
