#pragma once
// The network settings dialog: one tile per network card (Network_CardItem)
// on the left; on the right the monitoring service's settings of
// "cnt_net/config.json" (networking and video on or off, device name, server
// address and port), the monitoring link's state and a ping tool.
//
// Opening it (the system parameter screen's network action):
//     NetworkSettingDialog dialog(nullptr);
//     if (dialog.exec() == QDialog::Accepted)
//         dialog.slotUpdatePPY();
//     MApplication::_instance->manualStopTscTimeup();
#include "ccomp_dialogframe.h"

#include <QMap>
#include <QString>

class Edit;
class EditIP;
class QCheckBox;
class QLabel;
class QProcess;
class QPushButton;
class QTimer;
class TextShowWidget;

class NetworkSettingDialog : public CComp_DialogFrame {
    Q_OBJECT
public:
    explicit NetworkSettingDialog(QWidget* parent = nullptr);
    ~NetworkSettingDialog() override;

    // Reads the monitoring settings of "cnt_net/config.json" into the
    // members; false when the file is missing or does not parse.
    bool ininconfig();

    QMap<QString, QWidget*> cardItems;
    QTimer* chkStateTimer = nullptr;
    QTimer* ppyStateTimer = nullptr;
    QTimer* pingTimer = nullptr;
    QCheckBox* netFuncCheck = nullptr;
    QCheckBox* videoCheck = nullptr;
    Edit* deviceNameEdit = nullptr;
    Edit* serverPortEdit = nullptr;
    EditIP* serverAddrEdit = nullptr;
    QLabel* stateLabel = nullptr;
    TextShowWidget* pingOutput = nullptr;
    QProcess* pingProcess = nullptr;
    Edit* pingAddrEdit = nullptr;
    QPushButton* pingButton = nullptr;
    QString devicename;
    QString serveraddr;
    QString serverport = QStringLiteral("10432");
    bool device_worknetfunc = false;
    bool device_workvideo = false;

public slots:
    void slotTimeout_ChKState();
    void slotTimeout_PPYState();
    // Writes both card files from the tiles, reruns the card script, reloads
    // the tiles. False (with a warning) when a card's settings were refused.
    bool slotUpdateAll();
    // Writes the monitoring settings and restarts the monitoring client.
    // False (with a warning) when a value was refused or the file could not
    // be written.
    bool slotUpdatePPY();
    // The title bar's OK: refuses (with a warning) settings that
    // slotUpdatePPY would refuse, so that an accepted dialog stores them.
    void acceptDialog() override;

private:
    // Why the monitoring settings on screen may not be stored; empty when
    // they may.
    QString settingsProblem();
    void startPing();
    void pollPing();
    void stopPing();
    void warn(const QString& text);
};
