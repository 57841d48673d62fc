/*
 * Formats the stored text of stage rows and region rows from the singleton's arrays, and reads
 * such text back as integers token by token. A region row is six common fields followed by a part
 * whose layout depends on the shape. RowReader splits once at construction and then hands out one
 * number per call.
 */
#include "regionrow.h"

#include "cammersingleton.h"

RowReader::RowReader(const QString& value)
    : tokens(value.split(QLatin1Char(' '), Qt::SkipEmptyParts))
{
}

qint64 RowReader::next()
{
    // Once bad is set, every later call also returns 0; e.g. "5 x 7" reads 5, 0, 0 with damaged()
    // true.
    if (bad || pos >= tokens.size())
        return 0;
    bool ok = false;
    const qint64 v = tokens.at(pos++).trimmed().toLongLong(&ok);
    if (!ok) {
        bad = true;
        return 0;
    }
    return v;
}

QString StageRowValue(const CammerSingleton& store, int g)
{
    QString text = QString::number(store.roiNum[g]);
    for (int k = 0; k < kDetectExtra; ++k)
        text += QLatin1Char(' ') + QString::number(store.detectExtra[g][k]);
    return text;
}

QString RegionRowValue(const CammerSingleton& store, int g, int j)
{
    // The six common fields end in a space, so the shape part follows directly; an unknown shape
    // leaves that trailing space as the end of the row.
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                       .arg(store.roiPara3[g][j])
                       .arg(store.roiPara1[g][j])
                       .arg(store.roiPara2[g][j])
                       .arg(store.roiFunc[g][j])
                       .arg(store.roiShape[g][j])
                       .arg(store.roiOut[j]);
    switch (store.roiShape[g][j]) {
    case kShapeRect: {
        const QRect& r = store.roiRect[g][j].rect;
        // QRect's right() and bottom() are inclusive, so a rect 10 px wide starting at x 0 writes
        // 9 as its right.
        text += QStringLiteral("%1 %2 %3 %4 %5").arg(0).arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
        break;
    }
    case kShapeCircle: {
        const Circle& c = store.roiCircle[g][j];
        // Both radii share one field, worked in 64 bits: inner 20 and radius 50 give 20*65536+50 =
        // 1310770.
        const qint64 packed = qint64(c.innerRadius) * 65536 + c.radius;
        text += QStringLiteral("%1 %2 %3 %4").arg(0).arg(c.centerX).arg(c.centerY).arg(packed);
        break;
    }
    case kShapePolygon: {
        const RePolygon& p = store.roiPolygon[g][j];
        const int n = p.count();
        // The vertex count comes first, then the x and y of each vertex, each followed by a space.
        text += QString::number(n) + QLatin1Char(' ');
        for (int k = 0; k < n; ++k)
            text += QString::number(p.points[k].x()) + QLatin1Char(' ') + QString::number(p.points[k].y()) + QLatin1Char(' ');
        break;
    }
    default:
        break;
    }
    return text;
}
