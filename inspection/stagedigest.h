#pragma once
// How a stage's pictures enter the key of the models trained on them: the
// ignore image (its byte count, then its bytes; a count of 0 when nothing is
// ignored), the slot count and the number of templates, then each slot (its
// byte count and bytes, 0 for a slot without a template). Pictures kept in
// memory and pictures still in their files are digested alike, byte for
// byte, so that a key made from either finds the same stored models.
#include "bytedigest.h"

#include <cstddef>
#include <initializer_list>

namespace StageDigest {

inline void addInts(ByteDigest& h, std::initializer_list<qint64> values)
{
    for (qint64 v : values)
        h.addData(&v, sizeof v);
}

// A picture given whole: its byte count, then its bytes (none for null).
inline void addBytes(ByteDigest& h, const void* data, size_t bytes)
{
    addInts(h, {qint64(data ? bytes : 0)});
    if (data && bytes > 0)
        h.addData(data, bytes);
}

// A picture given row by row: its byte count first, then each row.
inline void beginRows(ByteDigest& h, size_t bytes) { addInts(h, {qint64(bytes)}); }
inline void addRow(ByteDigest& h, const void* row, size_t bytes)
{
    h.addData(row, bytes);
}

} // namespace StageDigest
