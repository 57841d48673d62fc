#pragma once
// The hardware description screen: the rows of "conf.txt" in the working
// folder (read once, when the screen is made) as name and value, values in
// yellow and headings (rows without a value) in cyan. A row named "Count"
// shows the number of camera views in use, refreshed on every show (0 while
// the simulated cameras stand in). Confirm returns to the parameter screen.
// Made hidden by the main window.
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class ColorButton;
class QGridLayout;
class QLabel;

class HardwareConfigurationWidget : public QWidget {
    Q_OBJECT
public:
    explicit HardwareConfigurationWidget(QWidget* parent = nullptr);

    // The (name, value) rows of "conf.txt": UTF-8, "\n" or "\r\n" line ends,
    // empty lines skipped, fields split at tabs (the first two kept), "_"
    // shown as a space. Empty when the file cannot be read.
    static void loadConfiguration(QList<QPair<QString, QString>>& rows, const QString& file = QStringLiteral("conf.txt"));

    ColorButton* confirmButton() const { return btnConfirm; }
    QLabel* countLabel() const { return labelCount; }
    QGridLayout* grid() const { return layout; }

public slots:
    void slotConfirm();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    ColorButton* btnConfirm;
    QLabel* labelCount = nullptr;
    QGridLayout* layout;
};
