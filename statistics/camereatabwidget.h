#pragma once
// The stage tabs of one camera of the statistics window (camera 8: all
// cameras): tab 0 all stages, then one tab per stage of the machine mode.
#include <QTabWidget>

class CameraStatisticsWidget;

class CamereaTabWidget : public QTabWidget {
    Q_OBJECT
public:
    CamereaTabWidget(int cam, QWidget* parent);
    // Redraws the visible stage page.
    void updateData();

    CameraStatisticsWidget* stagePages[9] = {};
};
