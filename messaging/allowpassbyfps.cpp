/*
 * Limits events to at most fps per second with a stored millisecond timestamp.
 */
#include "allowpassbyfps.h"

#include "tcptskinfo.h"

bool AllowPass_byfps_at(int fps, qint64& last, qint64 now)
{
    if (!(double(now - last) > 1000.0 / fps))
        return false;
    last = now;
    return true;
}

bool AllowPass_byfps(int fps, qint64& last)
{
    if (!AllowPass_byfps_at(fps, last, TcpTsk_Info::nowMs()))
        return false;
    // last ends as a fresh clock reading taken after the check.
    last = TcpTsk_Info::nowMs();
    return true;
}
