#pragma once
// The temperature limits page: eight temperatures, each with a lower and an
// upper limit (tenths of a degree) kept in the parameter store, and whether
// any temperature lies outside its limits. No screen opens it yet.
#include <QWidget>

#include <array>

class EditTempBox;

class TemperatureStatisticsWidget : public QWidget {
    Q_OBJECT
public:
    explicit TemperatureStatisticsWidget(QWidget* parent = nullptr);

    // True when at least one temperature lies outside its limits (a value on
    // a limit is inside).
    bool judgeTemperature() const;
    // Shows the eight temperatures (degrees; tenths, truncated), then clacTemp.
    void updateTemp(const std::array<float, 8>& t);
    // minTemp and maxTemp become the smallest and largest of the eight.
    void clacTemp(const std::array<float, 8>& t);

    float minTemp = 0;
    float maxTemp = 0;
    EditTempBox* tempBoxes[8] = {};

protected:
    // Loads the limits into the boxes.
    void showEvent(QShowEvent* event) override;
    // Stores the boxes' limits and saves the parameter store, on every hide.
    void hideEvent(QHideEvent* event) override;
};
