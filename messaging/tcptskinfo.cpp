/*
 * Timing record of one task, copied by value. QObject itself cannot be copied, so the copy
 * constructor and assignment copy only the eight data members and leave the QObject part of the
 * target fresh. Every time comes from nowMs as wall-clock milliseconds, and -1 is the default of
 * each time and count. The tskup_ slots stamp or count and are called by name through the reactor.
 */
#include "tcptskinfo.h"

#include <sys/time.h>

qint64 TcpTsk_Info::nowMs()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    // For tv_sec 10 and tv_usec 999999 the result is 10999, because the microseconds are
    // truncated.
    return qint64(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

TcpTsk_Info::TcpTsk_Info() : QObject(nullptr) {}

TcpTsk_Info::TcpTsk_Info(const QString& taskId) : QObject(nullptr), _tsk_create_timing(nowMs()), _tsk_uuid(taskId) {}

TcpTsk_Info::TcpTsk_Info(const TcpTsk_Info& other) : QObject(nullptr)
{
    *this = other;
}

TcpTsk_Info& TcpTsk_Info::operator=(const TcpTsk_Info& other)
{
    if (this == &other)
        return *this;
    _tsk_url = other._tsk_url;
    _tsk_create_timing = other._tsk_create_timing;
    _tsk_firstrecv_timing = other._tsk_firstrecv_timing;
    _tsk_finishrecv_timing = other._tsk_finishrecv_timing;
    _tsk_finishact_timing = other._tsk_finishact_timing;
    _tsk_recv_times = other._tsk_recv_times;
    _tsk_uuid = other._tsk_uuid;
    _tsk_recvpacklength = other._tsk_recvpacklength;
    return *this;
}

QVariantMap TcpTsk_Info::getReportParam() const
{
    QVariantMap m;
    m["_tsk_url"] = _tsk_url;
    m["_tsk_create_timing"] = _tsk_create_timing;
    m["_tsk_firstrecv_timing"] = _tsk_firstrecv_timing;
    m["_tsk_finishrecv_timing"] = _tsk_finishrecv_timing;
    m["_tsk_finishact_timing"] = _tsk_finishact_timing;
    m["_tsk_recv_times"] = _tsk_recv_times;
    m["_tsk_uuid"] = _tsk_uuid;
    m["_tsk_recvpacklength"] = _tsk_recvpacklength;
    return m;
}

void TcpTsk_Info::tskup_firstrecv_timing()
{
    // The count restarts at 1 here. An answer that arrives in three reads, with this call followed
    // by two tskup_recv_times calls, ends with 3.
    _tsk_recv_times = 1;
    _tsk_firstrecv_timing = nowMs();
}

void TcpTsk_Info::tskup_recv_times()
{
    ++_tsk_recv_times;
}

void TcpTsk_Info::tskup_finishrecv_timing()
{
    _tsk_finishrecv_timing = nowMs();
}

void TcpTsk_Info::tskup_chg_recvpacklength(QVariantList args)
{
    // A QVariant holding a qint64, or the string "5", fails the exact type test and leaves the
    // length as it was.
    if (!args.isEmpty() && args.first().userType() == QMetaType::Int)
        _tsk_recvpacklength = args.first().toInt();
}

void TcpTsk_Info::tskup_finishact_timing()
{
    _tsk_finishact_timing = nowMs();
}
