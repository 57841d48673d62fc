#pragma once
// The result-image writer. It takes the pending result images from the
// hand-over (resultimagehandover.h), keeps each result folder to its number of
// files, writes the image as JPEG and reports each written picture to the
// monitoring client. It never counts: the inspection counters follow the
// cycle's final verdicts (resultcounters.h), whatever becomes of the pictures.
//
// Folders: "./alarmimage/cameraN/detectM/NG" and ".../OK". A slot-0 image is
// an NG image; a slot-1 image is an OK image, except the OK half of a
// re-detection pair (both slots queued together), which is filed with its NG
// half so that the pair stays together; only that OK half is reported.
// Each pass writes every verdict waiting in the stages' queues, oldest first;
// while any queue is full, the writer does not pause.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QThread>

#include "main.h"

class SaveFialImageThread : public QThread {
    Q_OBJECT
public:
    SaveFialImageThread();
    // Stops the writer and waits for it.
    ~SaveFialImageThread() override;
    // Asks the writer to stop after the image in hand.
    void stop() { requestInterruption(); }

    // One pass over every camera view and stage: writes every pending image.
    // Returns the number of files written.
    int scanOnce();
    // The pauses that keep the writer to a few pictures a second: 1000 ms
    // after the NG half of a pair, 200 ms after any other image, 100 ms
    // between passes. On by default.
    void setPaced(bool on) { paced = on; }
    // Whether the writer pauses after the picture in hand: paced, and no
    // stage's queue full.
    bool pacesNow() const;

    // Keeps a folder to `limit` files once the picture `written` is in it:
    // the other "*.jpg" files, newest first, are deleted from position
    // limit - 1 on. Called only after a picture was written, so that a write
    // that fails (a full disk) costs no older picture. A limit below 1
    // deletes nothing. Returns the number of files deleted.
    static int prune(const QString& folder, int limit, const QString& written = QString());
    // "<folder>/[<regionIndex>_]yyyy-MM-dd_hh.mm.ss.jpg"; the prefix only for
    // a region index above 0. When that file exists already, "_2", "_3", ...
    // is added before ".jpg" so that no picture replaces another.
    static QString imagePath(const QString& folder, int regionIndex, const QDateTime& when);

protected:
    // Scans until stopped (the panel never stops it).
    void run() override;

private:
    // Writes one picture of a taken verdict; true when the file was written.
    bool writeOne(int camera, int stage, int slot, bool pair, const QImage& image, int regionIndex);
    void pause(int ms);

    bool paced = true;
};

extern SaveFialImageThread* gpSaveFialImageThread;
