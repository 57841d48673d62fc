#pragma once
// The statistics window: one object, made by its first user.
#include <QWidget>

class QLabel;

class StatisticsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWidget(QWidget* parent = nullptr);
    static StatisticsWidget* instance;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* table;
};
