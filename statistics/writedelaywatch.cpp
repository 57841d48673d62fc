/*
 * Keeps a list of watched writers, each with callbacks that give its oldest wait and its held
 * count. A one-second timer calls check while the list is non-empty. check compares each wait with
 * lateMs and reports only the changes between late and not late. Each change goes to the log and
 * to the notifier set through setNotifier.
 */
#include "writedelaywatch.h"

#include "panelstyle.h"

#include <QDebug>

namespace {

std::function<void(const QString&)>& notifier()
{
    // A function-local static lets the static setNotifier store the callback without going through
    // the instance.
    static std::function<void(const QString&)> tell;
    return tell;
}

} // namespace

WriteDelayWatch& WriteDelayWatch::instance()
{
    // Never destroyed: writers made at the start watch it for the whole run.
    static WriteDelayWatch* watch = new WriteDelayWatch;
    return *watch;
}

WriteDelayWatch::WriteDelayWatch()
{
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, [this] { check(); });
}

int WriteDelayWatch::watch(const QString& what, Msg nounMessage, std::function<qint64()> oldestWaitMs,
                           std::function<qint64()> held)
{
    Watched w;
    w.id = nextId++;
    w.what = what;
    w.noun = nounMessage;
    w.oldestWaitMs = std::move(oldestWaitMs);
    w.held = std::move(held);
    watched << w;
    // The timer runs only while something is watched: the first watch starts it, and unwatch stops
    // it once the list is empty.
    if (!timer.isActive())
        timer.start();
    return w.id;
}

void WriteDelayWatch::unwatch(int id)
{
    for (int i = 0; i < watched.size(); ++i)
        if (watched[i].id == id)
            watched.removeAt(i--);
    if (watched.isEmpty())
        timer.stop();
}

bool WriteDelayWatch::late(int id) const
{
    for (const Watched& w : watched)
        if (w.id == id)
            return w.late;
    return false;
}

void WriteDelayWatch::check()
{
    for (Watched& w : watched) {
        const qint64 waited = w.oldestWaitMs();
        const QString noun = PanelStyle::message(w.noun);
        // With the default 5000 ms, a wait of exactly 5000 already counts as late. The held count
        // is read only at this change, and seconds are truncated, so 7400 ms reads as 7.
        if (!w.late && waited >= lateMs) {
            w.late = true;
            const qint64 held = w.held();
            qWarning().noquote() << w.what << QStringLiteral("not written for %1 ms: %2 item(s) held in memory only, "
                                                             "lost at a power cut")
                                                  .arg(waited)
                                                  .arg(held);
            tell(PanelStyle::message(Msg::NotWrittenToTheDiskForOver).arg(noun).arg(waited / 1000).arg(held));
        } else if (w.late && waited == 0) {
            w.late = false;
            qInfo().noquote() << w.what << "written to the disk again: nothing held in memory";
            tell(PanelStyle::message(Msg::WrittenToTheDiskAgainNothingWas).arg(noun));
        }
    }
}

void WriteDelayWatch::setNotifier(std::function<void(const QString&)> tell)
{
    notifier() = std::move(tell);
}

void WriteDelayWatch::tell(const QString& text)
{
    if (notifier())
        notifier()(text);
}
