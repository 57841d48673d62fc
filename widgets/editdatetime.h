#pragma once
// A date and a time editor in one row, which can set the system clock.
#include <QWidget>

class QDateEdit;
class QLabel;
class QTimeEdit;

class EditDateTime : public QWidget {
public:
    EditDateTime(const QString& title, QWidget* parent = nullptr);

    // Loads the current local date and time.
    void ShowDateTime();
    // Sets the system clock from the editors ("date -s", then "hwclock
    // --systohc", up to 3 s each). Off the panel both are only recorded.
    void setSysDateTime();
    QDateTime dateTime() const;

    QDateEdit* dateEdit() const { return m_date; }
    QTimeEdit* timeEdit() const { return m_time; }

private:
    QLabel* m_title;
    QDateEdit* m_date;
    QTimeEdit* m_time;
};
