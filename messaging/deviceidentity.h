#pragma once
// The identity text of the device this process runs on: the discovery
// responder sends it as its device id and the text device protocol answers
// with it and accepts messages addressed to it.
//
// Sources in order: the processor serial of "/proc/cpuinfo", the UUID of an
// ext4 file system listed by "blkid", the clock. The text is computed once per
// process and reused, so every UDP object of one process carries the same
// identity even when it falls back to the clock.
#include <QByteArray>
#include <QString>

#include <functional>

// The identity, computed on the first call and cached for the process.
QString getuuid();

// out receives the UUID of the last ext4 file system listed by "blkid", or an
// empty text.
void udp_genarateSystemID(QString& out);

namespace DeviceIdentity {

// The value of the last "Serial : X" line of a cpuinfo text (up to its first
// zero byte, read as UTF-8); empty when there is none.
QString serialFromCpuinfo(const QByteArray& cpuinfo);

// The UUID of the last ext4 line of blkid output (up to its first zero byte,
// read as Latin-1); empty when there is none.
QString ext4UuidFromBlkid(const QByteArray& blkidOutput);

// Builds the identity from the sources: cpuinfo (absent when cpuinfoExists is
// false), the blkid runner (called only when the cpuinfo has no serial), and
// the clock in ms since the epoch for the fallback.
QString compose(bool cpuinfoExists, const QByteArray& cpuinfo, const std::function<QByteArray()>& blkid,
                qint64 nowMs);

// Runs "bash -c blkid" (output and errors merged, at most 1000 ms).
QByteArray runBlkid();

} // namespace DeviceIdentity
