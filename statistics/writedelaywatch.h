#pragma once
// Tells the operator when what the panel keeps for later (the result
// statistics, the operation record, the temperature history) has waited in
// memory for the disk longer than a few seconds: a power cut would lose it.
// A writer that fails is told by StorageWarning; a slow disk fails nothing,
// it only makes everything wait, and would be told by nobody.
//
// Each watched writer is looked at once a second on the GUI thread. When its
// oldest unwritten job has waited kLateMs, the log and the operator are told
// once, in the operator's language, with how much waits; when everything is
// written again, both are told once more. GUI thread only.
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "messagenames.h"

class WriteDelayWatch : public QObject {
public:
    static constexpr qint64 kLateMs = 5000;

    static WriteDelayWatch& instance();

    // Watches a writer: `what` names it in the log, `nounMessage` in the
    // operator's language; `oldestWaitMs` is how long its oldest job has
    // waited (0: nothing waits), `held` how many items (counts, records,
    // rows) wait with it. Returns an id for unwatch().
    int watch(const QString& what, Msg nounMessage, std::function<qint64()> oldestWaitMs,
              std::function<qint64()> held);
    void unwatch(int id);

    // Looks at every watched writer now (the timer does it every second).
    void check();

    // How the operator is told (the text in the current language); without
    // one only the log tells.
    static void setNotifier(std::function<void(const QString& text)> tell);

    // For tests: the wait that counts as late.
    void setLateMs(qint64 ms) { lateMs = ms; }
    // Whether a watched writer is reported late now.
    bool late(int id) const;

private:
    WriteDelayWatch();
    struct Watched {
        int id = 0;
        QString what;
        Msg noun = Msg::ResultStatistics;
        std::function<qint64()> oldestWaitMs;
        std::function<qint64()> held;
        bool late = false;
    };
    void tell(const QString& text);

    QList<Watched> watched;
    QTimer timer;
    int nextId = 1;
    qint64 lateMs = kLateMs;
};
