#pragma once
// The temperature chart window: selectors for camera, stage, region and the
// live time span, a list of days (the live day, then the archived days), and
// one chart per camera. One window for the whole run, made by its first user
// (the main window's temperature button, or the first thermal reading).
#include <QList>
#include <QWidget>

class Chart;
class ComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

class TemperatureChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit TemperatureChartWidget(QWidget* parent = nullptr);
    static TemperatureChartWidget* instance;

    // Lists the days afresh and chooses the live day.
    void updateList();
    // Shows the camera's page without changing any series.
    void changeChart(int camera);
    // The chart of a camera, or null.
    Chart* chart(int camera) const { return chartList.value(camera, nullptr); }
    // The live span in seconds of a span selector entry.
    static qint64 spanOfIndex(int index);

    QList<Chart*> chartList;
    QStackedWidget* stackedWidget;
    ComboBox* cameraBox;
    ComboBox* detectBox;
    ComboBox* pointBox;
    ComboBox* timeBox;
    QPushButton* exitButton;
    QListWidget* dateList;
    int cameraIndex = 0;
    int detectIndex = 0;
    int pointIndex = 0;
    qint64 timeSpan = 1800;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Chart* currentChart() const;
    // The current chart shows the chosen stage and region.
    void refreshChart();
    void dayClicked(QListWidgetItem* item);
};
