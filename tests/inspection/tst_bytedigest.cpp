// The model store's digest: the same bytes give the same digest however they
// are handed in, and a change to any one byte changes it.
#include "bytedigest.h"

#include <QtTest>

#include <random>

namespace {

QByteArray someBytes(int n)
{
    std::mt19937 random(uint32_t(n) * 7919u + 1u);
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = char(random() & 0xff);
    return b;
}

} // namespace

class TstByteDigest : public QObject {
    Q_OBJECT

private slots:
    void lengths_data()
    {
        QTest::addColumn<int>("length");
        for (int n : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 1000, 4099})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }

    // Rows of a picture and the whole picture digest alike, in any pieces.
    void piecesDigestAsTheWhole_data() { lengths_data(); }
    void piecesDigestAsTheWhole()
    {
        QFETCH(int, length);
        const QByteArray bytes = someBytes(length);
        const QByteArray whole = ByteDigest::hash(bytes);
        QCOMPARE(whole.size(), ByteDigest::kBytes);
        for (int piece : {1, 3, 8, 13, 32, 40}) {
            ByteDigest d;
            for (int at = 0; at < length; at += piece)
                d.addData(bytes.constData() + at, size_t(qMin(piece, length - at)));
            d.addData(nullptr, 0);
            QVERIFY2(d.result() == whole, qPrintable(QString("in pieces of %1").arg(piece)));
        }
    }

    // A template whose pixels changed gets another key: every single bit
    // flipped, and the same bytes one longer or shorter, digest otherwise.
    void everyChangeChangesTheDigest_data() { lengths_data(); }
    void everyChangeChangesTheDigest()
    {
        QFETCH(int, length);
        const QByteArray bytes = someBytes(length);
        const QByteArray digest = ByteDigest::hash(bytes);
        QSet<QByteArray> seen{digest};
        for (int i = 0; i < length; ++i)
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray changed = bytes;
                changed[i] = char(changed[i] ^ (1 << bit));
                const QByteArray d = ByteDigest::hash(changed);
                QVERIFY2(!seen.contains(d), qPrintable(QString("byte %1 bit %2").arg(i).arg(bit)));
                seen.insert(d);
            }
        QVERIFY(ByteDigest::hash(bytes + char(0)) != digest);
        if (length > 0)
            QVERIFY(ByteDigest::hash(bytes.left(length - 1)) != digest);
    }
};

QTEST_MAIN(TstByteDigest)
#include "tst_bytedigest.moc"
