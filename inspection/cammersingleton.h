#pragma once
// The inspection regions of one camera: for each of 8 detection stages up to
// 50 regions, each with an algorithm, three integer parameters, a shape
// (rectangle, circle or ring, polygon) and an NG output group.
//
// The region editor copies whole stores into one another and compares them;
// both cost what the regions hold (polygons keep only the vertices written).
// Stores live on the heap, two per camera view.
//
// Persistent form: table "cammer<camNo>" of "PARAM.db" on the connection
// "dbIn", two text columns name and value:
//   "detect<g>"   roiNum, then the eight detectExtra values
//   "ROI<g>-<j>"  para3 para1 para2 func shape out, then by shape
//                 rectangle "0 x1 y1 x2 y2", circle "0 cx cy R" with
//                 R = innerRadius * 65536 + radius, polygon "n x y x y ... "
//                 (every number followed by a space), other shapes nothing.
#include "circle.h"
#include "polygon.h"
#include "rect.h"

#include <QMetaType>
#include <QString>
#include <cstddef>

class CammerWidgetBase;
class RowReader;

constexpr int kStages = 8;
constexpr int kRegionsPerStage = 50;
constexpr int kDetectExtra = 8;

// Values of roiShape.
enum RegionShape { kShapeRect = 1, kShapePolygon = 2, kShapeCircle = 4 };

class CammerSingleton {
public:
    // Builds the shapes and sets camNo; every other member starts at zero.
    // Reads nothing.
    explicit CammerSingleton(int camera);

    // Stores are allocated zero-filled, so the shapes' padding is zero too and
    // shapes compare byte for byte.
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;

    // Loads the store from its table and hands every loaded region's mask to
    // view->roiMask[g][j], using the view's current showScaleX/showScaleY
    // (1.0 without a view). Damaged rows are repaired as they load (counts
    // above 50 and polygons outside 1..8096 vertices become empty stages and
    // default regions, corners are put in order and pulled into the display
    // band, circles kept inside it, output groups outside 0..3 become 0); a
    // stage with a bad count is told to the operator through the view.
    // Missing stage rows are created with the value "0".
    // Returns false when the table could not be read or a missing stage row
    // could not be created; the failure is logged and told to the operator
    // through the view, and the stages not read stay empty.
    // With `masks` false the view's masks are left as they are, to be made
    // from RegionMask later (the view's start makes them on the pool; the
    // table can only be read on the thread that opened it).
    bool LoadDatafromFile(CammerWidgetBase* view, bool masks = true);

    // Writes the whole store to its table as one transaction. Returns true only
    // when every statement and the commit succeeded; on any failure nothing of
    // the save remains in the table (the previous content stays), the cause is
    // logged, and the caller tells the operator.
    bool SaveDatatoFile();

    // The default region (j of stage g): para3 3, para1 25, para2 100,
    // algorithm 0, rectangle (50, 50)-(100, 100); its image rectangle from the
    // given scale factors. The output group is not touched.
    void SetDefaultRegion(int g, int j, float scaleX, float scaleY);

    // The image rectangle of the shape that region j of stage g uses (empty for
    // an unknown shape).
    QRect RegionImageRect(int g, int j) const;
    // The mask of that shape from its current image geometry.
    cv::Mat RegionMask(int g, int j) const;

    // Makes this store equal to `other`.
    void AssignFrom(const CammerSingleton& other);
    // Every member equal: numbers, rectangles and circles byte for byte,
    // polygons as RePolygon compares them.
    bool operator==(const CammerSingleton& other) const;
    bool operator!=(const CammerSingleton& other) const { return !(*this == other); }

    // "cammer<camNo>"
    QString TableName() const;

    int camNo;
    int roiNum[kStages];
    int roiPara3[kStages][kRegionsPerStage];
    int roiPara1[kStages][kRegionsPerStage];
    int roiPara2[kStages][kRegionsPerStage];
    int roiFunc[kStages][kRegionsPerStage];
    ClustomRect roiRect[kStages][kRegionsPerStage];
    Circle roiCircle[kStages][kRegionsPerStage];
    RePolygon roiPolygon[kStages][kRegionsPerStage];
    int roiShape[kStages][kRegionsPerStage];   // RegionShape
    int roiOut[kRegionsPerStage];              // NG output group 0..3 of region j, all stages
    int detectExtra[kStages][kDetectExtra];    // kept and written back unchanged

private:
    // Reads the shape part of a region row into the shape roiShape names and
    // makes its mask (when `mask` is given); false for an unknown shape, which
    // leaves shapes and mask.
    bool ReadRegionShape(int g, int j, RowReader& row, float sx, float sy, cv::Mat* mask);
};

Q_DECLARE_METATYPE(CammerSingleton*)
