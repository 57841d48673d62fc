#pragma once
// What the core, the inspection engine, the camera drivers and the widget
// toolkit use of the main window. The main window (mainwindow/) derives from this
// and fills it in; lower layers reach it through gpWin without depending on the
// main window's own library.
#include <QSqlQuery>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "panelstates.h"

class Edit;
class CammerWidgetBase;

class MoJuWizardBase : public QWidget {
    Q_OBJECT
public:
    explicit MoJuWizardBase(QWidget* parent = nullptr) : QWidget(parent) {}
    ~MoJuWizardBase() override = default;

    // Closes the databases before a reboot or file replacement.
    virtual void FLushAll() {}
    // Appends one operation record and forwards it to the monitoring client.
    virtual void InsertRecord(QString text) { Q_UNUSED(text); }
    // A camera view's camera stopped answering.
    virtual void LostCamera() {}
    // Family identifier of camera view `view`'s camera ("simulateCamera_IID",
    // ...); empty while that view does not exist.
    virtual QString cameraTypeId(int view) const { Q_UNUSED(view); return QString(); }

    QSqlQuery paramQuery;   // on connection "dbIn"  ("PARAM.db")
    QSqlQuery snQuery;      // on connection "dbT"   ("SN.db")

    QTimer* lcdTimer = nullptr;    // screen-off timer
    QTimer* logoutTimer = nullptr; // logout timer
    int screenOff = 0;             // 1 while the backlight is off

    Edit* keypadTarget = nullptr;  // the field the on-screen pads type into
    int curStage = 0;              // detection stage being worked on
    int mouldSelect = MouldSelect::First; // the station served (two-colour, turntable)
    CammerWidgetBase* cameraViews[8] = {};
};
