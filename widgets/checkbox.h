#pragma once
// The toolkit's check box: yellow 28-px text, a 32-px indicator.
#include <QCheckBox>

class CheckBox : public QCheckBox {
public:
    CheckBox(QWidget* parent, const QString& text);
    // 1 when ticked (a partly ticked box reads 0).
    int value() const { return checkState() == Qt::Checked ? 1 : 0; }
    void setValue(int v) { setCheckState(v != 0 ? Qt::Checked : Qt::Unchecked); }

    // Writes the text smaller (28 px down to kSmallestText) until the
    // indicator and the text fit the box's width on one line.
    void fitWidth();
    static int fittedPixelSize(const QString& text, int width);
    // The room the text has beside the indicator in a box of this width.
    static int textRoom(int width) { return width - kIndicator - 12; }
    static constexpr int kIndicator = 32;
    static constexpr int kTextPixels = 28;
    static constexpr int kSmallestText = 16;
};
