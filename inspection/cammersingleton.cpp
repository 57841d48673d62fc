/*
 * Holds one camera's region store and moves it to and from its table on the "dbIn" connection.
 * LoadDatafromFile reads each stage row, then each region row through a RowReader, repairing bad
 * values and handing masks to the view; ReadRegionShape reads the shape half of a region row.
 * SaveDatatoFile checks the whole store first, then writes every stage and region row inside one
 * savepoint and rolls back on any failure. The region arrays are shared state with the view and
 * editor. Equality compares them bytewise, which depends on the zero-filling operator new.
 */
#include "cammersingleton.h"

#include "cammerwidgetbase.h"
#include "main.h"
#include "messagenames.h"
#include "miscfunc.h"
#include "regionrow.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Every statement of the store at debug level, off unless asked for
// ("mp.regionstore.debug=true").
Q_LOGGING_CATEGORY(lcRegionStore, "mp.regionstore", QtInfoMsg)

const char* const kConnection = "dbIn";

// Runs one statement on q and returns whether it succeeded. On success q holds the result for
// q.next(). On failure the statement and the driver's error are logged under the region-store
// category.
bool run(QSqlQuery& q, const QString& statement)
{
    qCDebug(lcRegionStore).noquote() << statement;
    if (q.exec(statement))
        return true;
    qCWarning(lcRegionStore).noquote() << "region store statement failed:" << statement << "-" << q.lastError().text();
    return false;
}

// "Camera parameter file error!" in the current language.
QString parameterFileError()
{
    // The table keeps four languages per message, so the index is message times four plus
    // language; gLan is clamped, so gLan 5 reads slot 3.
    return gaLanStr[Msg::CameraParameterFileError * 4 + qBound(0, gLan, 3)];
}

// The next two numbers of a row as a display point pulled into the band.
QPoint readDisplayPoint(RowReader& row)
{
    int x = int(row.next());
    int y = int(row.next());
    CheckInRange(&x, 1);
    CheckInRange(&y, 0);
    return QPoint(x, y);
}

// Without a view the text can only go to the log.
void warnOperator(CammerWidgetBase* view, const QString& text)
{
    if (view)
        view->warnOperator(text);
    else
        qWarning().noquote() << text;
}

} // namespace

CammerSingleton::CammerSingleton(int camera) : camNo(camera)
{
    // Zeroed here as well, so a store made without the class's operator new (a local or a member)
    // also starts at zero.
    std::memset(roiNum, 0, sizeof roiNum);
    std::memset(roiPara3, 0, sizeof roiPara3);
    std::memset(roiPara1, 0, sizeof roiPara1);
    std::memset(roiPara2, 0, sizeof roiPara2);
    std::memset(roiFunc, 0, sizeof roiFunc);
    std::memset(roiShape, 0, sizeof roiShape);
    std::memset(roiOut, 0, sizeof roiOut);
    std::memset(detectExtra, 0, sizeof detectExtra);
}

// Failure throws bad_alloc like the standard operator new. Memory from calloc must go back through
// free, so this pair must stay together.
void* CammerSingleton::operator new(std::size_t size)
{
    // Large blocks come straight from the kernel, already zero; calloc knows
    // and does not write them.
    void* p = std::calloc(1, size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void CammerSingleton::operator delete(void* p) noexcept
{
    std::free(p);
}

QString CammerSingleton::TableName() const
{
    return QStringLiteral("cammer%1").arg(camNo);
}

// Gives a region a usable rectangle when its row is missing or damaged. The image rectangle is set
// up in the same order as in the shape readers below.
void CammerSingleton::SetDefaultRegion(int g, int j, float scaleX, float scaleY)
{
    roiPara3[g][j] = 3;
    roiPara1[g][j] = 25;
    roiPara2[g][j] = 100;
    roiFunc[g][j] = 0;
    roiShape[g][j] = kShapeRect;
    ClustomRect& r = roiRect[g][j];
    r.rect.setCoords(50, 50, 100, 100);
    r.setShowA(scaleX, scaleY);
    r.setImageRect();
}

// Only roiShape decides which shape array is read; the arrays of the other shapes may still hold
// older geometry for the same region.
QRect CammerSingleton::RegionImageRect(int g, int j) const
{
    switch (roiShape[g][j]) {
    case kShapeRect: return roiRect[g][j].imageRect;
    case kShapeCircle: return roiCircle[g][j].imageRect;
    case kShapePolygon: return roiPolygon[g][j].imageRect;
    default: return QRect();
    }
}

cv::Mat CammerSingleton::RegionMask(int g, int j) const
{
    switch (roiShape[g][j]) {
    case kShapeRect: return roiRect[g][j].UpdateMask();
    case kShapeCircle: return roiCircle[g][j].UpdateMask();
    case kShapePolygon: return roiPolygon[g][j].UpdateMask();
    default: return cv::Mat();
    }
}

bool CammerSingleton::ReadRegionShape(int g, int j, RowReader& row, float sx, float sy, cv::Mat* mask)
{
    // Read for every shape so the reader is past it before the shape's own numbers; for rectangles
    // and circles it is the leading 0 of the row.
    const qint64 n = row.next();  // vertex count of a polygon, 0 before the others
    switch (roiShape[g][j]) {
    case kShapePolygon: {
        // A bad vertex count turns the region into the default rectangle. The output group the
        // caller just read for this row goes back to 0. True is still returned, so the caller
        // takes the rectangle's mask.
        if (n < 1 || n > kMaxPolygonPoints) {
            qWarning() << "region store:" << TableName() << "ROI" << g << j << "polygon of" << n << "vertices; default region used";
            SetDefaultRegion(g, j, sx, sy);
            roiOut[j] = 0;
            if (mask)
                *mask = roiRect[g][j].UpdateMask();
            return true;
        }
        RePolygon& p = roiPolygon[g][j];
        // Vertices are read only after the count is checked, so p.points is never written past
        // kMaxPolygonPoints entries.
        for (int k = 0; k < n; ++k)
            p.points[k] = readDisplayPoint(row);
        p.pointNum = int(n);
        p.setShowA(sx, sy);
        p.setImageRect();
        if (mask)
            *mask = p.UpdateMask();
        return true;
    }
    case kShapeCircle: {
        Circle& c = roiCircle[g][j];
        const QPoint centre = readDisplayPoint(row);
        // Radius in the low 16 bits, inner radius in the high 16. For example, 10 * 65536 + 100 =
        // 655460 gives radius 100 and inner radius 10.
        const quint32 packed = quint32(row.next());
        c.centerX = centre.x();
        c.centerY = centre.y();
        c.radius = int(packed & 0xFFFFu);
        c.innerRadius = int(packed >> 16);
        // Clamped only once both radii and the centre are set.
        c.ClampRadius();
        c.setShowA(sx, sy);
        c.setImageRect();
        if (mask)
            *mask = c.UpdateMask();
        return true;
    }
    case kShapeRect: {
        ClustomRect& r = roiRect[g][j];
        const int x1 = int(row.next());
        const int y1 = int(row.next());
        const int x2 = int(row.next());
        const int y2 = int(row.next());
        r.rect.setCoords(x1, y1, x2, y2);
        CheckInRange(&r.rect, false);  // pulled into the band, corners in order
        r.setShowA(sx, sy);
        r.setImageRect();
        if (mask)
            *mask = r.UpdateMask();
        return true;
    }
    // The rest of the row stays unread. Because false is returned, the caller leaves the view's
    // previous mask for this region in place.
    default:
        qWarning() << "region store:" << TableName() << "ROI" << g << j << "has unknown shape" << roiShape[g][j];
        return false;
    }
}

bool CammerSingleton::LoadDatafromFile(CammerWidgetBase* view, bool masks)
{
    const QString table = TableName();
    const float sx = view ? view->showScaleX : 1.0f;
    const float sy = view ? view->showScaleY : 1.0f;

    // The connection is looked up without opening it. A closed connection empties every stage, so
    // no region from an earlier load survives.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnection), false);
    if (!db.isOpen()) {
        qWarning() << "region store: connection" << kConnection << "is not open;" << table << "not loaded";
        for (int g = 0; g < kStages; ++g)
            roiNum[g] = 0;
        warnOperator(view, parameterFileError());
        return false;
    }
    QSqlQuery q(db);
    bool fault = false;
    // A later stage's missing row must not take away the group an earlier
    // stage's row gave region j.
    bool outFromRow[kRegionsPerStage] = {};

    for (int g = 0; g < kStages; ++g) {
        if (!run(q, QStringLiteral("select value from %1 where name='detect%2'").arg(table).arg(g))) {
            fault = true;
            roiNum[g] = 0;
            continue;
        }
        // A missing stage row reads as an empty stage and is created, so the next save can update
        // it.
        if (q.next()) {
            RowReader row(q.value(0).toString());
            roiNum[g] = int(row.next());
            for (int k = 0; k < kDetectExtra; ++k)
                detectExtra[g][k] = int(row.next());
        } else {
            roiNum[g] = 0;
            std::memset(detectExtra[g], 0, sizeof detectExtra[g]);
            if (!run(q, QStringLiteral("insert into %1 values('detect%2', '0')").arg(table).arg(g)))
                fault = true;
        }
        // The unsigned comparison also catches negative counts: -1 becomes 4294967295, which is
        // above 50, so the stage is loaded empty.
        if (unsigned(roiNum[g]) > unsigned(kRegionsPerStage)) {
            qWarning() << "region store:" << table << "stage" << g << "holds" << roiNum[g] << "regions; loaded empty";
            warnOperator(view, parameterFileError());
            roiNum[g] = 0;
        }

        for (int j = 0; j < roiNum[g]; ++j) {
            const bool selected = run(q, QStringLiteral("select value from %1 where name='ROI%2-%3'").arg(table).arg(g).arg(j));
            if (!selected)
                fault = true;
            // A region whose row cannot be read still gets the default rectangle and mask, so
            // stage g never holds regions without geometry.
            if (!selected || !q.next()) {
                SetDefaultRegion(g, j, sx, sy);
                // If stage 0's row gave region 3 output group 2 and stage 1 has no row ROI1-3,
                // roiOut[3] stays 2.
                if (!outFromRow[j])
                    roiOut[j] = 0;
                if (view && masks)
                    view->roiMask[g][j] = roiRect[g][j].UpdateMask();
                continue;
            }
            RowReader row(q.value(0).toString());
            roiPara3[g][j] = int(row.next());
            roiPara1[g][j] = int(row.next());
            roiPara2[g][j] = int(row.next());
            roiFunc[g][j] = int(row.next());
            roiShape[g][j] = int(row.next());
            int out = int(row.next());
            // Negative groups fail the same unsigned test and become 0.
            if (unsigned(out) > 3u) {
                qWarning() << "region store:" << table << "ROI" << g << j << "output group" << out << "becomes 0";
                out = 0;
            }
            // roiOut is shared by all stages, so for region j the last stage that has a row for j
            // decides the group.
            roiOut[j] = out;
            outFromRow[j] = true;
            cv::Mat mask;
            // A mask is built only when the view wants masks, since building one costs a full pass
            // over the shape.
            const bool haveMask = ReadRegionShape(g, j, row, sx, sy, view && masks ? &mask : nullptr);
            if (row.damaged())
                qWarning() << "region store:" << table << "ROI" << g << j << "holds text that is not a number";
            if (haveMask && view && masks)
                view->roiMask[g][j] = mask;
        }
    }

    if (fault) {
        qWarning() << "region store:" << table << "could not be read completely";
        warnOperator(view, parameterFileError());
    }
    return !fault;
}

bool CammerSingleton::SaveDatatoFile()
{
    const QString table = TableName();

    // A store that could not have come from a load or the editor is not
    // written: saving it would lose or corrupt regions.
    for (int g = 0; g < kStages; ++g) {
        // Every check runs before the database is touched, so a refused save leaves the table
        // exactly as it was.
        if (unsigned(roiNum[g]) > unsigned(kRegionsPerStage)) {
            qWarning() << "region store:" << table << "not saved: stage" << g << "holds" << roiNum[g] << "regions";
            return false;
        }
        for (int j = 0; j < roiNum[g]; ++j) {
            const int n = roiPolygon[g][j].pointNum;
            // pointNum is checked only for regions whose shape is a polygon; the other regions'
            // polygon arrays are never written.
            if (roiShape[g][j] == kShapePolygon && (n < 0 || n > kMaxPolygonPoints)) {
                qWarning() << "region store:" << table << "not saved: polygon" << g << j << "holds" << n << "vertices";
                return false;
            }
        }
    }

    QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnection), false);
    if (!db.isOpen()) {
        qWarning() << "region store:" << table << "not saved: connection" << kConnection << "is not open";
        return false;
    }
    QSqlQuery q(db);
    // A savepoint makes the save one unit whether or not the caller has a
    // transaction open: a power cut or a failed statement never leaves half
    // an old and half a new store.
    if (!run(q, QStringLiteral("savepoint regionsave")))
        return false;

    // Within each stage, the stage row is written first, then rows 0..roiNum-1 are updated or
    // inserted. Rows from roiNum to 49 are deleted, so a stage cut from 5 regions to 3 keeps no
    // ROI<g>-3 or ROI<g>-4. Any failed statement stops the whole write.
    auto writeAll = [&]() -> bool {
        for (int g = 0; g < kStages; ++g) {
            if (!run(q, QStringLiteral("update %1 set value='%2' where name='detect%3'").arg(table, StageRowValue(*this, g)).arg(g)))
                return false;
            // The load creates missing stage rows; if that failed, create it
            // now, or the regions below would load as absent.
            if (q.numRowsAffected() == 0
                && !run(q, QStringLiteral("insert into %1 values('detect%2', '%3')").arg(table).arg(g).arg(StageRowValue(*this, g))))
                return false;
            for (int j = 0; j < roiNum[g]; ++j) {
                if (!run(q, QStringLiteral("select * from %1 where name='ROI%2-%3'").arg(table).arg(g).arg(j)))
                    return false;
                const QString value = RegionRowValue(*this, g, j);
                // q.next() reads the select's result before q is reused for the update or insert.
                const QString statement = q.next()
                    ? QStringLiteral("update %1 set value='%2' where name='ROI%3-%4'").arg(table, value).arg(g).arg(j)
                    : QStringLiteral("insert into %1 values('ROI%2-%3', '%4')").arg(table).arg(g).arg(j).arg(value);
                if (!run(q, statement))
                    return false;
            }
            for (int j = roiNum[g]; j < kRegionsPerStage; ++j) {
                if (!run(q, QStringLiteral("select * from %1 where name='ROI%2-%3'").arg(table).arg(g).arg(j)))
                    return false;
                if (q.next() && !run(q, QStringLiteral("delete from %1 where name='ROI%2-%3'").arg(table).arg(g).arg(j)))
                    return false;
            }
        }
        return true;
    };

    // Releasing the savepoint commits the save when no outer transaction is open.
    if (writeAll() && run(q, QStringLiteral("release regionsave")))
        return true;

    qWarning() << "region store:" << table << "not saved; the previous regions stay";
    // If even the partial undo fails, a full rollback ends the transaction, including one the
    // caller had open.
    if (!run(q, QStringLiteral("rollback to regionsave")) || !run(q, QStringLiteral("release regionsave"))) {
        // Never leave the connection inside a half-done transaction.
        qWarning() << "region store: rolling back the failed save of" << table << "failed; ending the transaction";
        run(q, QStringLiteral("rollback"));
    }
    return false;
}

void CammerSingleton::AssignFrom(const CammerSingleton& other)
{
    // Skips copying when other is this same store.
    if (&other != this)
        *this = other;
}

bool CammerSingleton::operator==(const CammerSingleton& other) const
{
    // The bytewise test relies on the zero padding that the class's operator new gives.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (!(camNo == other.camNo && same(roiNum, other.roiNum) && same(roiPara3, other.roiPara3)
          && same(roiPara1, other.roiPara1) && same(roiPara2, other.roiPara2) && same(roiFunc, other.roiFunc)
          && same(roiRect, other.roiRect) && same(roiCircle, other.roiCircle) && same(roiShape, other.roiShape)
          && same(roiOut, other.roiOut) && same(detectExtra, other.detectExtra)))
        return false;
    // Polygons use RePolygon's own inequality and not memcmp.
    for (int g = 0; g < kStages; ++g)
        for (int j = 0; j < kRegionsPerStage; ++j)
            if (roiPolygon[g][j] != other.roiPolygon[g][j])
                return false;
    return true;
}
