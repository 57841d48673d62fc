#pragma once
// The result statistics window. One window for the whole run, made by its
// first user without a parent; its content comes with the result statistics.
#include <QWidget>

class StatisticsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWidget(QWidget* parent = nullptr);
    static StatisticsWidget* instance;
};
