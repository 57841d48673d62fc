#pragma once
// A lower and an upper limit around a shown current value:
// [caption][lower][current][upper]. Both limits are kept within fixed bounds
// when an edit is left.
#include <QWidget>

class EditTempParam;
class QLabel;

class EditTempBox : public QWidget {
    Q_OBJECT
public:
    EditTempBox(int lowBound, int highBound, QWidget* parent, const QString& caption, QString unit = QString(),
                int type = 0, int step = 1);
    // The temperature screens' form; the third and fourth numbers are not used.
    EditTempBox(int lowBound, int highBound, int unused1, int unused2, QWidget* parent, const QString& caption,
                QString unit, int type, int step);

    void setMinValue(int v);
    void setMaxValue(int v);
    int getMinValue() const { return m_lower; }
    int getMaxValue() const { return m_upper; }
    void setValueRange(int lower, int upper);
    void setValueRange();
    void setValue(int v);
    int value() const { return m_value; }
    // True when lower limit <= current value <= upper limit.
    bool judgeValue() const;

    EditTempParam* lowerEdit() const { return m_lowerEdit; }
    EditTempParam* upperEdit() const { return m_upperEdit; }
    QLabel* valueLabel() const { return m_valueLabel; }

    int lowBound() const { return m_lowBound; }
    int highBound() const { return m_highBound; }
    // The text of a value in this box; `current` for a type that shows none.
    QString displayText(int v, const QString& current) const;

public slots:
    void CheckRange();

private:

    int m_lowBound;
    int m_highBound;
    int m_lower = 0;
    int m_upper = 0;
    int m_value = 0;
    int m_type;
    int m_step;
    EditTempParam* m_lowerEdit;
    EditTempParam* m_upperEdit;
    QLabel* m_valueLabel;
};
