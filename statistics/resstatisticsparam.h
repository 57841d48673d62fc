#pragma once
// The result statistics: inspected and NG results per camera, stage and hour
// of the current day.
#include <QDate>

class ResStatisticsParam {
public:
    ResStatisticsParam();

    // Brings the store to the current day (a new day starts from zero).
    void checkDate();
    // Counts one result of one camera (0..7) and stage (0..7) in an hour (0..23).
    void Add(int hour, bool ok, int camera, int stage);

    int total(int camera, int stage) const;
    int failed(int camera, int stage) const;
    QDate day() const { return today; }

private:
    QDate today;
    int all[8][8][24] = {};
    int ng[8][8][24] = {};
};

extern ResStatisticsParam* gpResStatisticsParam;
