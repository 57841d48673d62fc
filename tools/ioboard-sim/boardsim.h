#pragma once
// The IO board on the master side of a pseudo-terminal. The panel opens the
// slave side as its serial device.
//
// It answers command 2 with a type-2 reply (the input word and the echo of
// the output word last set by command 1), command 3 with one type-3 reply per
// value of its first value list and command 4 with one type-4 reply per value
// of its second list; command 1 sets the outputs and gets no answer. On
// request it damages replies (a wrong check byte), splits them into two
// writes with a pause between, ignores command 1, stays silent, or writes raw
// bytes.
#include "boardprotocol.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVector>

class QSocketNotifier;
class Recorder;

class BoardSim : public QObject {
    Q_OBJECT
public:
    explicit BoardSim(Recorder& recorder, QObject* parent = nullptr);
    ~BoardSim() override;

    // Opens the pseudo-terminal; false with a reason when it cannot.
    bool open(QString* error);
    QString slavePath() const { return slave; }
    // Also keep `path` a symbolic link to the slave (made now, again on
    // plug, removed on unplug and at the end).
    bool setLink(const QString& path, QString* error);
    // The device vanishes as a USB adapter pulled out does: the line hangs
    // up on the panel and the link is removed. The board keeps its inputs
    // and outputs.
    void unplug();
    // It comes back on a new pseudo-terminal, under the same link.
    bool plug(QString* error);
    bool plugged() const { return master >= 0; }

    int inputs() const { return inputWord; }
    void setInputs(int word);
    void setInput(int bit, bool active);
    int outputs() const { return outputWord; }
    // The outputs change without a command (the echo then shows the word).
    void setOutputs(int word);
    void setStuck(bool on) { stuck = on; }
    void setMute(bool on) { mute = on; }
    void setValues(int type, const QVector<qint32>& list);

    void corruptNext(int count) { corruptPending += count; }
    void splitNext(int count) { splitPending += count; }
    void setCorruptEvery(int n) { corruptEvery = n; }
    void setSplitEvery(int n) { splitEvery = n; }
    // Where a split reply is cut (1-7) and the pause between its halves.
    void setSplit(int at, int gapMs);
    int splitPause() const { return splitGapMs; }
    // Writes bytes to the line as they are.
    void inject(const QByteArray& bytes);

    QString status() const;

signals:
    void outputsChanged(int word);

private:
    void readCommands();
    void handle(const Board::Command& command);
    void sendReply(QByteArray frame);
    void queue(const QByteArray& bytes, int gapAfterMs);
    void pump();

    Recorder& record;
    int master = -1;
    int slaveKeep = -1; // keeps the line up while no panel has it open
    QString slave;
    QString link;
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    Board::CommandScanner scanner;

    int inputWord = 0;
    int outputWord = 0;
    bool stuck = false;
    bool mute = false;
    QVector<qint32> values[2];

    int corruptPending = 0;
    int splitPending = 0;
    int corruptEvery = 0;
    int splitEvery = 0;
    int splitAt = 7;
    int splitGapMs = 3;

    struct Chunk {
        QByteArray bytes;
        int gapAfterMs;
    };
    QList<Chunk> pending;
    QTimer gap;

    QMap<int, int> commandCount;
    int replies = 0;
    int skippedBytes = 0;
};
