#pragma once
// A frameless 560 x 300 text viewer with a close button at the top right.
#include <QWidget>

class QPushButton;
class QTextBrowser;

class TextShowWidget : public QWidget {
    Q_OBJECT
public:
    explicit TextShowWidget(QWidget* parent = nullptr);

    QTextBrowser* textBrowser;
    QPushButton* closeButton() const { return m_close; }

signals:
    // Emitted by the close button just before the viewer hides.
    void sigHideWidget();

private:
    QPushButton* m_close;
};
