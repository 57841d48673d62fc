#pragma once
// The value texts of the region table's rows: what a stage row and a region
// row hold, written byte for byte as stored, and read back leniently.
#include <QString>
#include <QStringList>

class CammerSingleton;

// Reads the space-separated decimal integers of a row value in order. Numbers
// missing from the end, and everything from the first token that is not an
// integer, read as 0.
class RowReader {
public:
    explicit RowReader(const QString& value);
    qint64 next();
    // True when a token that is not an integer stopped the reading.
    bool damaged() const { return bad; }

private:
    QStringList tokens;
    int pos = 0;
    bool bad = false;
};

// roiNum[g], then detectExtra[g][0..7].
QString StageRowValue(const CammerSingleton& store, int g);
// para3 para1 para2 func shape out, a space, then the shape part.
QString RegionRowValue(const CammerSingleton& store, int g, int j);
