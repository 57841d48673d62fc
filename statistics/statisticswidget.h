#pragma once
// The statistics window: the result counters of the current statistics day
// or of one archived day. A day list on the left, a tab per camera (tab 0 all
// cameras) with a tab per stage (tab 0 all stages), each page with the day
// and night shift totals, the day's total, NG total and NG rate, and two hour
// histograms; a return button and an export to a USB disk.
//
// One window for the whole run, made by its first user (the main window's
// statistics button, or the counters when a verdict or a new day comes).
#include <QSqlDatabase>
#include <QWidget>

class CamereaTabWidget;
class QTabWidget;
class ColorButton;
class QListWidget;
class QListWidgetItem;

class StatisticsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWidget(QWidget* parent = nullptr);
    static StatisticsWidget* instance;

    // Rebuilds the day list (the current day, then the archived days newest
    // first) and shows the current day.
    void updateList();
    // When the current day is shown: takes the live counters and redraws the
    // visible page.
    void checkUpdate();

    QTabWidget* cameraTabWidget;
    CamereaTabWidget* cameraTabs[9] = {};
    QListWidget* dayList;
    QSqlDatabase listDb;
    ColorButton* returnButton;
    ColorButton* exportButton;

    // The sheet written on export: the shown day's counts, tab-separated.
    QByteArray exportSheet() const;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void UpdateRecord(QListWidgetItem* item);
    void SlotConfirm();
    void SlotExportData();

private:
    // Copies the sheet to the disk mounted at `mountPoint` as "<stamp>.xls";
    // true once the copy there is whole.
    bool writeExport(const QString& mountPoint, const QString& stamp);
    QString shownDay;
};
