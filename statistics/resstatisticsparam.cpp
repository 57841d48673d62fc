#include "resstatisticsparam.h"

#include <QDebug>
#include <cstring>

ResStatisticsParam* gpResStatisticsParam = nullptr;

ResStatisticsParam::ResStatisticsParam() : today(QDate::currentDate())
{
}

void ResStatisticsParam::checkDate()
{
    const QDate now = QDate::currentDate();
    if (now == today)
        return;
    today = now;
    std::memset(all, 0, sizeof all);
    std::memset(ng, 0, sizeof ng);
}

void ResStatisticsParam::Add(int hour, bool ok, int camera, int stage)
{
    if (hour < 0 || hour > 23 || camera < 0 || camera > 7 || stage < 0 || stage > 7) {
        qWarning() << "statistics: no place for hour" << hour << "camera" << camera << "stage" << stage;
        return;
    }
    checkDate();
    ++all[camera][stage][hour];
    if (!ok)
        ++ng[camera][stage][hour];
}

int ResStatisticsParam::total(int camera, int stage) const
{
    int n = 0;
    for (int h = 0; h < 24; ++h)
        n += all[camera & 7][stage & 7][h];
    return n;
}

int ResStatisticsParam::failed(int camera, int stage) const
{
    int n = 0;
    for (int h = 0; h < 24; ++h)
        n += ng[camera & 7][stage & 7][h];
    return n;
}
