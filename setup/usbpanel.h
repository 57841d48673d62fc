#pragma once
// The USB disk buttons of the system parameter screen's Advanced page:
// "Export DT" (SlotExportData) and "Update PG" (SlotUpdateApp). UsbTransfer
// does the file work; this asks the operator, finds the disk and restarts
// after an update.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "messagenames.h"

class ColorButton;
class QWidget;

class UsbPanel : public QObject {
    Q_OBJECT
public:
    explicit UsbPanel(QWidget* screen);

    QList<QWidget*> controls() const;

    ColorButton* BtnExportData;
    ColorButton* BtnUpdateApp;

    // The package chooser: the path of an existing file under `folder`, or
    // "" when the operator cancelled. Tests put their own choice here.
    using Chooser = std::function<QString(QWidget* parent, const QString& folder)>;
    Chooser chooseFile;
    static QString fileDialog(QWidget* parent, const QString& folder);

public slots:
    void SlotExportData();
    void SlotUpdateApp();

private:
    // The disk's folder, asking to insert one while none is found; "" when
    // the operator gave up.
    QString findDisk();
    bool ask(Msg message);
    void warn(const QString& text);

    QWidget* screen;
};
