/*
 * Builds one statistics page: three columns of count labels (day shift, night shift, whole day)
 * and one hour histogram for each shift, all read from gpResStatisticsParam for this page's camera
 * and stage. updateData refreshes the labels and the histogram bars; it runs at the end of
 * construction, on every show, and when the tab widget asks the current page. When
 * gpResStatisticsParam is null, the histograms start with empty series and updateData returns
 * early, so the labels stay blank.
 */
#include "camerastatisticswidget.h"

#include "histogram.h"
#include "panelstyle.h"
#include "resstatisticsparam.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {


// Section titles are fixed at 150 by 50 so that the three columns line up.
QLabel* title(Msg message, QWidget* parent)
{
    auto* l = new QLabel(PanelStyle::message(message), parent);
    l->setFixedSize(150, 50);
    return l;
}

// Fixed-size, right-aligned labels keep the numbers aligned in a column whatever their length.
QLabel* label(const QString& text, QWidget* parent, const char* style = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setFixedSize(120, 40);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (style)
        l->setStyleSheet(style);
    return l;
}

QVBoxLayout* column(std::initializer_list<QWidget*> widgets)
{
    auto* box = new QVBoxLayout;
    box->setSpacing(5);
    for (QWidget* w : widgets)
        box->addWidget(w);
    return box;
}

} // namespace

CameraStatisticsWidget::CameraStatisticsWidget(int cam, int stage, QWidget* parent)
    : QWidget(parent), stageIndex(stage), camIndex(cam)
{
    QFont f(QStringLiteral("wqy-microhei"));
    f.setPointSize(10);
    setFont(f);
    // OK counts are shown in green; NG counts and the NG rate are shown in red.
    const char* green = "color:green;";
    const char* red = "color:red;";
    dayOkLabel = label(QString(), this, green);
    dayNgLabel = label(QString(), this, red);
    nightOkLabel = label(QString(), this, green);
    nightNgLabel = label(QString(), this, red);
    totalLabel = label(QString(), this, green);
    totalNgLabel = label(QString(), this, red);
    ngRateLabel = label(QString(), this, red);

    const auto msg = [](Msg n) { return PanelStyle::message(n); };
    QVBoxLayout* day = column({title(Msg::MorningShift, this), label(msg(Msg::OKTotal), this), dayOkLabel,
                               label(msg(Msg::NGTotal), this), dayNgLabel});
    QVBoxLayout* night = column({title(Msg::NightShift, this), label(msg(Msg::OKTotal), this), nightOkLabel,
                                 label(msg(Msg::NGTotal), this), nightNgLabel});
    QVBoxLayout* total = column({title(Msg::StatisticsTotal, this), label(msg(Msg::Total), this), totalLabel,
                                 label(msg(Msg::NGTotal), this), totalNgLabel, label(msg(Msg::NGRate), this),
                                 ngRateLabel});

    const ResStatisticsParam* s = gpResStatisticsParam;
    const auto series = [&](ShiftType shift, bool ok) { return s ? s->getRes(shift, ok, cam, stage) : QList<int>(); };
    // Each shift has 12 hour buckets; the night shift wraps past midnight, from 20 through 23 and
    // then 0 through 7.
    dayHistogram = new Histogram(this, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, series(DayShift, true),
                                 series(DayShift, false));
    nightHistogram = new Histogram(this, {20, 21, 22, 23, 0, 1, 2, 3, 4, 5, 6, 7}, series(NightShift, true),
                                   series(NightShift, false));
    dayHistogram->setFixedHeight(420);
    nightHistogram->setFixedHeight(420);

    // The three columns share grid column 0 in rows 0-3, 4-7 and 8-11; the histograms span columns
    // 2-9, in rows 0-6 and 7-13; the stretch on row 14 pushes everything to the top.
    auto* grid = new QGridLayout(this);
    grid->addLayout(day, 0, 0, 4, 1, Qt::AlignTop);
    grid->addLayout(night, 4, 0, 4, 1, Qt::AlignTop);
    grid->addLayout(total, 8, 0, 4, 1, Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(dayHistogram, 0, 2, 7, 8, Qt::AlignTop);
    grid->addWidget(nightHistogram, 7, 2, 7, 8, Qt::AlignTop);
    grid->setRowStretch(14, 1);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(30, 10, 30, 10);
    updateData();
}

// Example: ng 3 of total 7 gives 42.857..., and with 4 significant digits that shows as "42.86%";
// ng 5 of 100 shows as "5%".
QString CameraStatisticsWidget::ngRate(int ng, int total)
{
    if (total <= 0)
        return QStringLiteral("0%");
    return QString::number(ng * 100.0 / total, 'g', 4) + QLatin1Char('%');
}

void CameraStatisticsWidget::updateData()
{
    const ResStatisticsParam* s = gpResStatisticsParam;
    if (!s)
        return;
    const auto count = [&](ShiftType shift, bool ok) { return s->getCount(shift, ok, camIndex, stageIndex); };
    dayOkLabel->setText(QString::number(count(DayShift, true)));
    dayNgLabel->setText(QString::number(count(DayShift, false)));
    nightOkLabel->setText(QString::number(count(NightShift, true)));
    nightNgLabel->setText(QString::number(count(NightShift, false)));
    // The whole-day total is OK plus NG: 95 OK and 5 NG give a total of 100 and a rate of "5%".
    const int ng = count(WholeDay, false);
    const int total = count(WholeDay, true) + ng;
    totalLabel->setText(QString::number(total));
    totalNgLabel->setText(QString::number(ng));
    ngRateLabel->setText(ngRate(ng, total));
    dayHistogram->modifyDataAxisY(s->getRes(DayShift, true, camIndex, stageIndex),
                                  s->getRes(DayShift, false, camIndex, stageIndex));
    nightHistogram->modifyDataAxisY(s->getRes(NightShift, true, camIndex, stageIndex),
                                    s->getRes(NightShift, false, camIndex, stageIndex));
    update();
}

void CameraStatisticsWidget::showEvent(QShowEvent* event)
{
    // Refreshing before the base handler runs means a page that is switched to already shows
    // current counts.
    updateData();
    QWidget::showEvent(event);
}
