#pragma once
// The region panel's slider: [caption][value box][- 1][groove with fill and
// thumb][+ 1], painted from the skin pictures. The thumb is dragged; a touch
// on the value box opens the keypad for a typed value.
#include <QAbstractSlider>
#include <QFont>

class ColorButton;
class Edit;

class Slider : public QAbstractSlider {
    Q_OBJECT
public:
    Slider(int min, int max, int pageStep, int value, QWidget* parent, const QString& caption);

    // Caption, minimum, maximum, page step and value, in that order; ends a drag.
    void Reset(int min, int max, int pageStep, int value, const QString& caption);

    Edit* valueEdit() const { return m_edit; }
    ColorButton* addButton() const { return m_add; }
    ColorButton* subButton() const { return m_sub; }
    int thumbX() const { return m_thumbX; }
    int fillSpan() const { return m_fillSpan; }
    bool dragging() const { return m_dragX > 0; }
    // How the caption was last painted: 30 px on one line unless it needs a
    // smaller font, or two lines, to stand whole before the value box.
    QFont captionFont() const { return m_captionFont; }
    bool captionWrapped() const { return m_captionFlags & Qt::TextWordWrap; }

public slots:
    void Add();
    void Sub();
    // A typed value; an empty text (the keypad just opened) changes nothing.
    void SetText(QString text);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void endDrag();
    void fitCaption();
    int fillWidth() const;

    ColorButton* m_add;
    ColorButton* m_sub;
    Edit* m_edit;
    QFont m_captionFont;
    int m_captionFlags = Qt::AlignLeft | Qt::AlignVCenter;
    QString m_fittedCaption;
    int m_fittedHeight = -1;
    int m_grooveWidth = 0;
    int m_fillStart = 0;
    int m_fillSpan = 0;
    int m_thumbX = 0;
    int m_thumbY = 3;
    int m_thumbW = 10;
    int m_thumbH = 0;
    int m_dragX = -1;
    int m_dragY = -1;
};
