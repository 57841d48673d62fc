#pragma once
// A 128-bit digest of a byte sequence for the model store: the key of the
// inputs a stage was trained on (templates, masks, settings) and the check of
// the stored models. Neither needs to withstand a forger, only to change when
// the bytes change; a cryptographic hash over megabytes of colour templates
// was most of a start on stored models. Four 64-bit lanes take 32 bytes a
// step, so a change to any one 8-byte word always changes its lane (each
// step is one-to-one in the lane), and the lanes are mixed into the result.
// The result depends on the bytes alone, not on how they were handed in:
// a picture given row by row digests as the same picture given whole.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

class ByteDigest {
public:
    static constexpr int kBytes = 16;

    ByteDigest();
    void addData(const void* data, size_t bytes);
    void addData(const QByteArray& bytes) { addData(bytes.constData(), size_t(bytes.size())); }
    // kBytes bytes; the digest may take more bytes afterwards.
    QByteArray result() const;

    static QByteArray hash(const QByteArray& bytes);

private:
    void steps(const unsigned char* p, size_t blocks);

    uint64_t lane[4];
    uint64_t total = 0;
    unsigned char pending[32];
    size_t pendingBytes = 0;
};
