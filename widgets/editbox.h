#pragma once
// A labelled integer value with four step buttons:
// [caption][- 5][- 1][value unit][+ 1][+ 5]. Type 0 shows the integer; type 2
// shows value / step (step 10: "12.3", buttons 0.5 and 0.1). Every check of
// the value emits valueChanged, changed or not.
#include <QWidget>

class ColorButton;
class EditParam;
class QLabel;

class EditBox : public QWidget {
    Q_OBJECT
public:
    EditBox(int min, int max, QWidget* parent, const QString& caption, QString unit = QString(), int type = 0,
            int step = 1);

    // When on, 0 is accepted although it lies below the minimum.
    void setUse0(bool on) { m_use0 = on; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int step() const { return m_step; }
    EditParam* edit() const { return m_edit; }
    QLabel* captionLabel() const { return m_caption; }
    ColorButton* stepButton(int index) const { return m_buttons[index]; } // - 5, - 1, + 1, + 5

    // The caption's place: 160 x 50, written at 27 px, or smaller (down to
    // kSmallestCaption) and wrapped at words until the whole caption fits.
    static constexpr int kCaptionWidth = 160;
    static constexpr int kCaptionHeight = 50;
    static constexpr int kCaptionPixels = 27;
    static constexpr int kSmallestCaption = 14;
    static constexpr int kCaptionFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    static int fittedCaptionSize(const QString& caption);

public slots:
    void AddOne();
    void SubOne();
    void AddFive();
    void SubFive();
    int value() const { return m_value; }
    // Stores a value without clamping, display or signal.
    void setInputValue(int v) { m_value = v; }
    void setValue(int v);
    // Shows the stored value.
    void setValue();
    void CheckRange();
    void setText(QString caption);
    int getType() const { return m_type; }
    // Hides the step buttons.
    void setSampleShow();
    void setLabelColor(QColor colour);

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    void fitCaption();
    int m_min;
    int m_max;
    int m_value = 0;
    bool m_use0 = false;
    int m_step;
    int m_type;
    QLabel* m_caption;
    ColorButton* m_buttons[4];
    EditParam* m_edit;
};
