// Maintenance actions of the system parameter screen: power, language, exit,
// clock, touch calibration, the factory set, the counters and the records.
// Every command that changes the host goes through the process facility, and
// the databases are closed before each restart, power-off or exit.
#include "wizardparawidget.h"

#include "iostatus.h"
#include "iowidget.h"

#include "choosebox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "counterswriter.h"
#include "customionamewidget.h"
#include "editdatetime.h"
#include "main.h"
#include "mapplication.h"
#include "networksettingdialog.h"
#include "modifytimewidget.h"
#include "operationrecord.h"
#include "panelwindow.h"
#include "panelstyle.h"
#include "process.h"
#include "restartquestion.h"
#include "resultcounters.h"
#include "versiondownloaddialog.h"
#include "warnbox.h"
#include "wizardpara.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

using PanelStyle::message;

namespace {

constexpr char kFactoryPackage[] = "paraGroup/default/20clearsh.tar.gz";
constexpr char kQueuedPackage[] = "/root/bin-AOI/newupdate.tar.gz";

// A factory package that is missing or could not be queued.
QString factoryFailedText(bool missing)
{
    return message(missing ? Msg::TheFactorySetIsMissingNothingWas : Msg::TheFactorySetCouldNotBeCopied);
}

} // namespace

bool WizardParaWidget::ask(const QString& question)
{
    if (!gpChooseBox)
        return false;
    gpChooseBox->setText(question);
    return gpChooseBox->exec() == 1;
}

bool WizardParaWidget::askRestart(const QString& question)
{
    return RestartQuestion::ask(this, question) == RestartQuestion::kYes;
}

void WizardParaWidget::record(Msg n)
{
    if (win)
        win->InsertRecord(message(n));
}

bool WizardParaWidget::saveLive()
{
    return gpWPara && gpWPara->SaveDatatoFile();
}

void WizardParaWidget::restartHost(const QString& command)
{
    if (win)
        win->FLushAll();
    PanelProcess::shell(command);
}

void WizardParaWidget::SlotShutDown()
{
    if (!askRestart(message(Msg::BeSureToTurnOffThePower)))
        return;
    accept();
    saveLive();
    record(Msg::TurningThePowerOffManually);
    // Asked before the databases close: nothing may reopen them in between.
    // The commit has closed this screen: the question stands on the main
    // screen, whose lamp strip an NG alarm takes away too; an alarm then
    // leaves the panel running, neither restarted nor off.
    const int answer = RestartQuestion::ask(win ? win->ioStatusWidget : nullptr, message(Msg::WhetherToRestartTheSystem));
    if (answer == RestartQuestion::kNotAnswered) {
        qWarning("power action given up: an NG alarm came before restart or power-off was chosen");
        return;
    }
    const bool restart = answer == RestartQuestion::kYes;
    StopWTD();
    restartHost(restart ? QStringLiteral("reboot") : QStringLiteral("init 0"));
}

void WizardParaWidget::SlotChangeLan(int index)
{
    if (index == gLan || index < 0 || index >= ComBoxLanguage->count())
        return;
    if (!askRestart(message(Msg::SwitchLanguageThenRestart)))
        return;
    const int old = gLan;
    record(Msg::LanguageSwitchRecord);
    gLan = index;
    accept();
    if (!saveLive()) {
        // Without the stored language the restart would come back in the old one.
        gLan = old;
        const QSignalBlocker quiet(ComBoxLanguage);
        ComBoxLanguage->setCurrentIndex(old);
        if (gpWarnBox) {
            gpWarnBox->setText(saveFailedText());
            gpWarnBox->exec();
        }
        return;
    }
    StopWTD();
    restartHost(QStringLiteral("reboot"));
}

void WizardParaWidget::SlotModifyTime()
{
    modifyTimeWidget->editDateTime->ShowDateTime();
    if (modifyTimeWidget->exec() != 1)
        return;
    if (!askRestart(message(Msg::ModifyTheTimeAndRestart)))
        return;
    modifyTimeWidget->editDateTime->setSysDateTime();
    accept();
    saveLive();
    record(Msg::ModifyTime);
    StopWTD();
    if (win)
        win->FLushAll();
    QThread::sleep(1);
    PanelProcess::shell(QStringLiteral("reboot"));
}

void WizardParaWidget::SlotCalibration()
{
    PanelProcess::shell(QStringLiteral("./tsc"));
    QThread::msleep(500);
    restartHost(QStringLiteral("reboot"));
}

void WizardParaWidget::SlotRestoreFactorySet()
{
    if (!askRestart(message(Msg::RestoreFactorySet) + "?"))
        return;
    const QString queued = PanelProcess::platformPath(kQueuedPackage);
    const QFileInfo factoryPackage(kFactoryPackage);
    if (!factoryPackage.isFile()) {
        if (gpWarnBox) {
            gpWarnBox->setText(factoryFailedText(true));
            gpWarnBox->exec();
        }
        return;
    }
    PanelProcess::shell(QStringLiteral("cp -f %1 %2").arg(kFactoryPackage, queued));
    PanelProcess::shell(QStringLiteral("sync"));
    // A restart without the package queued would restore nothing.
    if (QFileInfo(queued).size() != factoryPackage.size()) {
        QFile::remove(queued);
        if (gpWarnBox) {
            gpWarnBox->setText(factoryFailedText(false));
            gpWarnBox->exec();
        }
        return;
    }
    restartHost(QStringLiteral("reboot"));
}

void WizardParaWidget::SlotExit()
{
    if (!askRestart(message(Msg::BeSureToExitTheMonitorSystem)))
        return;
    record(Msg::ExitingMonitorSystemManually);
    accept();
    saveLive();
    if (gpWarnBox) {
        gpWarnBox->setText(message(Msg::PleaseClickOnOKToExit));
        gpWarnBox->exec();
    }
    if (win)
        win->FLushAll();
    exitProcess(0);
}

void WizardParaWidget::ResetTotal()
{
    ChooseBox box(win ? static_cast<QWidget*>(win) : this, 750, 370);
    box.setText(message(Msg::AreYouSureYouWantToClear));
    if (!box.exec())
        return;
    ResultCounters::reset();
    record(Msg::TheCountHasBeenCleared);
    // Through the cycle's writer, so that no older counts it still holds
    // are written over the reset.
    CountersWriter::panel().post(ResultCounters::text());
    if (win)
        win->update();
}

void WizardParaWidget::SlotToNetwork()
{
    {
        NetworkSettingDialog dialog(nullptr);
        if (dialog.exec() == QDialog::Accepted)
            dialog.slotUpdatePPY();
    }
    // The dialog swallowed the release of the press that opened it.
    if (MApplication::_instance)
        MApplication::_instance->manualStopTscTimeup();
}

void WizardParaWidget::SlotToVerion()
{
    // Without a server the listing cannot be read: the operator is told
    // what is missing, not that the network is down.
    if (VersionDownloadDialog::serverAddress().isEmpty()) {
        if (gpWarnBox) {
            gpWarnBox->setText(message(Msg::NoUpdateServerIsSetWriteIts));
            gpWarnBox->exec();
        }
        return;
    }
    BtnVersion->setEnabled(false);
    // Its construction reads the download server's listing.
    std::unique_ptr<VersionDownloadDialog> dialog(
        new VersionDownloadDialog(win ? static_cast<QWidget*>(win) : this));
    if (dialog->walkCancelled()) {
        // The operator left it while it read the listing.
    } else if (dialog->networkOk) {
        dialog->exec();
    } else if (gpWarnBox) {
        gpWarnBox->setText(QString::fromUtf8("网络异常无法访问"));
        gpWarnBox->exec();
    }
    // However the box was left (an Esc included), the button stays usable and
    // no dialog is left behind for the rest of the run.
    dialog.reset();
    BtnVersion->setEnabled(true);
}

void WizardParaWidget::SlotClearRecord()
{
    if (!rootAskedHere())
        return;
    if (!ask(message(Msg::BeSureToClearTheSystemOperation)))
        return;
    if (!rootAskedHere())
        return;
    OperationRecord::clear();
    record(Msg::ClearSystemOperationRecordManually);
}

void WizardParaWidget::SlotShowIOWidget()
{
    if (!ioWidget)
        return;
    ioWidget->initIOWidget();
    ioWidget->show();
    ioWidget->raise();
}

void WizardParaWidget::SlotShowCustomIONameWidget()
{
    leaveFor(win ? win->findChild<CustomIONameWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr);
}
