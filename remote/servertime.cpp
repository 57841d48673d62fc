#include "servertime.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdlib>

namespace ServerTime {

namespace {
constexpr qint64 kDayMs = 24LL * 3600 * 1000;
constexpr qint64 kCloseMs = 2000;
// How far past the build a server time may be at all.
constexpr qint64 kMaxAfterBuildMs = 20LL * 366 * kDayMs;
// How far ahead of a local clock that is itself plausible.
constexpr qint64 kMaxAheadOfLocalMs = 366 * kDayMs;
} // namespace

qint64 buildDayMs()
{
    // __DATE__ is "Mmm dd yyyy" in the C locale.
    const QDate d = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return QDateTime(d, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

Verdict judge(qint64 serverMs, qint64 localMs, qint64 buildMs)
{
    if (serverMs < buildMs)
        return Verdict::BeforeBuild;
    if (serverMs > buildMs + kMaxAfterBuildMs)
        return Verdict::TooFarAhead;
    if (localMs >= buildMs && serverMs - localMs > kMaxAheadOfLocalMs)
        return Verdict::TooFarAhead;
    if (std::llabs(serverMs - localMs) < kCloseMs)
        return Verdict::Close;
    return Verdict::Set;
}

const char* verdictText(Verdict v)
{
    switch (v) {
    case Verdict::Set: return "set";
    case Verdict::Close: return "within 2 s of the local clock";
    case Verdict::BeforeBuild: return "before the build date";
    case Verdict::TooFarAhead: return "implausibly far ahead";
    }
    return "";
}

} // namespace ServerTime
