#pragma once
// The small message box of the update-package browser: type 2 asks (message
// 122 accepts, 123 rejects), type 1 tells a result (message 121 accepts),
// type 0 only shows that something runs and is closed by its owner.
#include <QDialog>
#include <QString>

class ColorButton;

class v_SelectBox : public QDialog {
    Q_OBJECT
public:
    // (x, y): the box's top-left corner on the screen.
    v_SelectBox(int x, int y, QWidget* parent, int type);

    void setText(const QString& text);
    QString text() const { return m_text; }
    int type() const { return m_type; }

    ColorButton* firstButton = nullptr;
    ColorButton* secondButton = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeBox();

    QString m_text;
    int m_x;
    int m_y;
    int m_type;
};
