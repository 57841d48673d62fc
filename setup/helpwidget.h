#pragma once
// The help pages; created hidden by the main window.
#include <QWidget>

class HelpWidget : public QWidget {
    Q_OBJECT
public:
    explicit HelpWidget(QWidget* parent = nullptr);
};
