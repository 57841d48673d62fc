#pragma once
// The statistics window: one object, made by its first user.
#include <QWidget>

class QLabel;

class StatisticsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWidget(QWidget* parent = nullptr);
    static StatisticsWidget* instance;

    // Rebuilds the day list and shows the current day.
    void updateList();
    // Redraws the visible page when it shows the current day.
    void checkUpdate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* table;
};
