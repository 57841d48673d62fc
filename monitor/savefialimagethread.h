#pragma once
// The result-image writer: takes the images the cycle hands over in
// gpFailImage / gisSaveFail and writes them as JPEG files into the camera's
// and stage's NG or OK folder, keeping each folder to its number of files,
// counting them in gAllNum / gFailNum and reporting them to monitoring.
#include <QDir>
#include <QThread>
#include <atomic>

class SaveFialImageThread : public QThread {
    Q_OBJECT
public:
    // folders[camera][stage][0 NG, 1 OK]; sizes[camera] = width, height.
    SaveFialImageThread();
    ~SaveFialImageThread() override;
    void stop();

    // One scan of every camera and stage: writes what is pending. Returns the
    // number of images written.
    int scanOnce();

protected:
    void run() override;

private:
    // Sleeps up to ms unless stopped.
    void pause(int ms);
    std::atomic<bool> stopping{false};
};

extern SaveFialImageThread* gpSaveFialImageThread;
