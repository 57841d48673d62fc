#pragma once
// How a stage's pictures enter the key of the models trained on them: the
// ignore image (its byte count, then its bytes; a count of 0 when nothing is
// ignored), the slot count and the number of templates, then each slot (its
// byte count and bytes, 0 for a slot without a template). Pictures kept in
// memory and pictures still in their files are digested alike, byte for
// byte, so that a key made from either finds the same stored models.
#include <QCryptographicHash>

#include <cstddef>
#include <initializer_list>

namespace StageDigest {

inline void addInts(QCryptographicHash& h, std::initializer_list<qint64> values)
{
    for (qint64 v : values)
        h.addData(reinterpret_cast<const char*>(&v), sizeof v);
}

// A picture given whole: its byte count, then its bytes (none for null).
inline void addBytes(QCryptographicHash& h, const void* data, size_t bytes)
{
    addInts(h, {qint64(data ? bytes : 0)});
    if (data && bytes > 0)
        h.addData(static_cast<const char*>(data), int(bytes));
}

// A picture given row by row: its byte count first, then each row.
inline void beginRows(QCryptographicHash& h, size_t bytes) { addInts(h, {qint64(bytes)}); }
inline void addRow(QCryptographicHash& h, const void* row, size_t bytes)
{
    h.addData(static_cast<const char*>(row), int(bytes));
}

} // namespace StageDigest
