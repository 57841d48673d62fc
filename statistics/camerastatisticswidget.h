#pragma once
// One page of the statistics window: one camera (or all, 8) and one stage (or
// all, 8) of the shown day: day shift, night shift and whole-day totals, the
// NG rate, and the two shifts' hour histograms.
#include <QWidget>

class Histogram;
class QLabel;

class CameraStatisticsWidget : public QWidget {
    Q_OBJECT
public:
    CameraStatisticsWidget(int cam, int stage, QWidget* parent);
    // Refreshes the page from the shown counters.
    void updateData();

    // The NG rate as shown: NG x 100 / total with 4 significant digits and
    // "%"; "0%" when nothing was counted.
    static QString ngRate(int ng, int total);

    Histogram* dayHistogram;
    Histogram* nightHistogram;
    QLabel* dayOkLabel;
    QLabel* dayNgLabel;
    QLabel* nightOkLabel;
    QLabel* nightNgLabel;
    QLabel* totalLabel;
    QLabel* totalNgLabel;
    QLabel* ngRateLabel;
    int stageIndex;
    int camIndex;

protected:
    void showEvent(QShowEvent* event) override;
};
