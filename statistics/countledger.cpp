/*
 * Keeps, per day, the counts posted to the writer and those it stored, and derives their
 * difference hour by hour. Every public method takes the mutex, because posting and storing come
 * from different threads. begin() seeds both sides with what the file already holds, so only
 * counts posted later can show as unstored.
 */
#include "countledger.h"

#include <QStringList>

template <typename F>
void CountLedger::eachUnstored(const Day& d, F visit)
{
    // A missing hour reads as 0, so lists shorter than 24 entries are tolerated.
    const auto at = [](const QList<int>& list, int h) { return h < list.size() ? list[h] : 0; };
    for (int c = 0; c < d.posted.cameraCounts.size(); ++c) {
        const CountCamera& cam = d.posted.cameraCounts[c];
        for (int s = 0; s < cam.detectCounts.size(); ++s) {
            const CountDetect& p = cam.detectCounts[s];
            // A camera or stage absent from the stored side counts as nothing stored, so all its
            // posted counts are unstored.
            const CountDetect* st = c < d.stored.cameraCounts.size() && s < d.stored.cameraCounts[c].detectCounts.size()
                                        ? &d.stored.cameraCounts[c].detectCounts[s]
                                        : nullptr;
            for (int h = 0; h < 24; ++h) {
                const int ok = at(p.okList, h) - (st ? at(st->okList, h) : 0);
                const int ng = at(p.ngList, h) - (st ? at(st->ngList, h) : 0);
                // OK and NG are checked on their own; e.g. ok 3 and ng -1 still visits, with ng
                // clamped to 0.
                if (ok > 0 || ng > 0)
                    visit(c, s, h, qMax(ok, 0), qMax(ng, 0));
            }
        }
    }
}

void CountLedger::begin(int day, const QString& name, const CountAllCamera& onDisk)
{
    QMutexLocker lock(&mutex);
    days[day] = {name, onDisk, onDisk};
}

void CountLedger::posted(int day, const CountAllCamera& counts)
{
    QMutexLocker lock(&mutex);
    days[day].posted = counts;
}

void CountLedger::stored(int day, const CountAllCamera& counts)
{
    QMutexLocker lock(&mutex);
    days[day].stored = counts;
    // An ended day whose every count is stored needs no more keeping.
    for (auto it = days.begin(); it != days.end();) {
        bool whole = true;
        eachUnstored(it.value(), [&](int, int, int, int, int) { whole = false; });
        // The highest-numbered day stays even when fully stored; only earlier whole days are
        // dropped.
        if (whole && it.key() != days.lastKey())
            it = days.erase(it);
        else
            ++it;
    }
}

qint64 CountLedger::unstored() const
{
    QMutexLocker lock(&mutex);
    qint64 n = 0;
    for (const Day& d : days)
        eachUnstored(d, [&](int, int, int, int ok, int ng) { n += ok + ng; });
    return n;
}

QString CountLedger::describe() const
{
    QMutexLocker lock(&mutex);
    QStringList parts;
    for (const Day& d : days)
        eachUnstored(d, [&](int c, int s, int h, int ok, int ng) {
            parts << QStringLiteral("%1 C%2_D%3 %4:00 %5 OK %6 NG")
                         .arg(d.name)
                         .arg(c)
                         .arg(s)
                         .arg(h, 2, 10, QLatin1Char('0'))
                         .arg(ok)
                         .arg(ng);
        });
    return parts.join(QStringLiteral("; "));
}
