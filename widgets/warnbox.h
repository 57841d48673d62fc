#pragma once
// The message box with one confirm button (750 x 370, centred). The main
// window's shared instance is gpWarnBox: setText(), then exec(); it may also
// be shown without waiting. Showing it wakes a dark screen.
#include <QDialog>

class ColorButton;

class WarnBox : public QDialog {
public:
    explicit WarnBox(QWidget* parent = nullptr);

    // Takes effect at the next repaint.
    void setText(const QString& text) { m_text = text; }
    QString text() const { return m_text; }
    void setButtonText(const QString& text);
    ColorButton* confirmButton() const { return m_confirm; }
    // Where a box of this size writes its text: above the button, clear of it.
    static QRect textRect(const QSize& box);
    static constexpr int kButtonHeight = 100;

    // A box still shown as a notice is shown anew: only a fresh show makes
    // it modal, raises it and paints its new text.
    int exec() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    ColorButton* m_confirm;
    QString m_text;
};

extern WarnBox* gpWarnBox;
