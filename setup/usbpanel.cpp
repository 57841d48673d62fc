/*
 * Adds the export and update buttons to a setup screen and runs both actions against a USB disk
 * found by findDisk. Export writes through UsbTransfer, syncs, unmounts, and then reports success
 * or a failure message that depends on whether the partial copy is still on the disk. Update asks
 * for a package through chooseFile and asks the restart question. It then calls StopWTD and places
 * the package. On success it flushes the window, installs the system files, syncs and reboots; on
 * failure it warns and returns.
 */
#include "usbpanel.h"

#include "choosebox.h"
#include "colorbutton.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "panelstyle.h"
#include "paneldevices.h"
#include "process.h"
#include "restartquestion.h"
#include "setuptexts.h"
#include "usbtransfer.h"
#include "warnbox.h"

#include <QDebug>
#include <QFileInfo>
#include <QFileDialog>

using PanelStyle::message;


// chooseFile starts as the static fileDialog; the buttons start hidden.
UsbPanel::UsbPanel(QWidget* s) : QObject(s), chooseFile(&UsbPanel::fileDialog), screen(s)
{
    BtnExportData = new ColorButton(message(Msg::ExportDT), s, 3);
    BtnExportData->setObjectName("BtnExportData");
    BtnExportData->setGeometry(560, 115, 150, 60);
    BtnUpdateApp = new ColorButton(message(Msg::UpdatePG), s, 3);
    BtnUpdateApp->setObjectName("BtnUpdateApp");
    BtnUpdateApp->setGeometry(560, 180, 150, 60);
    connect(BtnExportData, &QPushButton::clicked, this, &UsbPanel::SlotExportData);
    connect(BtnUpdateApp, &QPushButton::clicked, this, &UsbPanel::SlotUpdateApp);
    for (QWidget* w : controls())
        w->hide();
}

QList<QWidget*> UsbPanel::controls() const
{
    return {BtnExportData, BtnUpdateApp};
}

QString UsbPanel::fileDialog(QWidget* parent, const QString& folder)
{
    QFileDialog dialog(parent, QString::fromUtf8("选择投影数据文件目录"));
    // Only a file that is there can be a package.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::List);
    dialog.resize(gShowW - 50, gShowH - 100);
    // Only files whose extension begins with rar or tar are listed, such as x.tar.gz.
    dialog.setNameFilter(QStringLiteral("*.[r,t]ar*"));
    dialog.setDirectory(folder);
    // The smaller font is used on displays up to 800 pixels wide.
    dialog.setFont(PanelStyle::font(gShowW < 801 ? 20 : 30));
    // A cancel or an empty selection returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool UsbPanel::ask(Msg n)
{
    if (!gpChooseBox)
        return false;
    gpChooseBox->setText(message(n));
    // Only an exec result of 1 counts as yes; when there is no box the answer is no.
    return gpChooseBox->exec() == 1;
}

void UsbPanel::warn(const QString& text)
{
    if (!gpWarnBox)
        return;
    gpWarnBox->setText(text);
    gpWarnBox->exec();
}

QString UsbPanel::findDisk()
{
    // Each yes retries FindAU, so the loop ends only when a disk is found or the operator
    // declines.
    for (;;) {
        const QString disk = FindAU();
        if (!disk.isEmpty())
            return disk;
        if (!ask(Msg::ThereIsNotUDiskWhetherTo))
            return QString();
    }
}

void UsbPanel::SlotExportData()
{
    if (!ask(Msg::WhetherToExportData))
        return;
    const QString disk = findDisk();
    if (disk.isEmpty())
        return;
    QString copied, why;
    const bool ok = UsbTransfer::exportData(disk, UsbTransfer::exportStamp(), numCamera, gDNum, &copied, &why);
    // Looked at while the disk is still mounted.
    const QString folder = copied.isEmpty() ? QString() : QFileInfo(copied).path();
    // True only for a failed export whose copy folder still exists. It must be checked before the
    // unmount below.
    const bool left = !ok && !folder.isEmpty() && QFileInfo::exists(folder);
    // sync runs before umount so that pending writes reach the disk.
    PanelProcess::run("sync");
    PanelProcess::run("umount", {disk});
    if (!ok) {
        // The reason, with its paths, is for the log; the operator is told
        // what it means on the disk and on the panel.
        qWarning().noquote() << "export to" << copied << "failed:" << why
                             << (left ? "; the incomplete copy stays on the disk" : "; the incomplete copy is removed");
        warn(left ? SetupTexts::text(SetupTexts::ExportFailedCopyLeft).arg(QFileInfo(folder).fileName())
                  : SetupTexts::text(SetupTexts::ExportFailed));
        return;
    }
    qInfo().noquote() << "exported to" << copied;
    warn(message(Msg::SuccessfullyExportTheData));
}

void UsbPanel::SlotUpdateApp()
{
    const QString disk = findDisk();
    if (disk.isEmpty())
        return;
    const QString chosen = chooseFile ? chooseFile(screen, disk) : QString();
    // A result of two characters or fewer, including the empty string from a cancel, counts as no
    // choice.
    if (chosen.size() <= 2)
        return;
    // Anything but kYes stops here, before anything on the panel changes. That includes
    // kNotAnswered during an alarm.
    if (RestartQuestion::ask(screen, message(Msg::WhetherToUpdateTheProgram)) != RestartQuestion::kYes)
        return;
    const QString packageFile = UsbTransfer::packageName(chosen);
    // A file that does not give a package name is only logged; StopWTD has not yet been called.
    if (packageFile.isEmpty()) {
        qInfo().noquote() << "update: not a package:" << chosen;
        return;
    }
    StopWTD();
    QString why;
    if (!UsbTransfer::placePackage(chosen, packageFile, &why)) {
        // The reason, with its paths, is for the log; the operator is told
        // what it means.
        qWarning().noquote() << "update: cannot place" << chosen << "as" << packageFile << ":" << why;
        warn(SetupTexts::text(SetupTexts::UpdateFailed));
        return;
    }
    // The window is flushed only if it exists. Installing the system files, syncing and rebooting
    // follow whether or not it does.
    if (gpWin)
        gpWin->FLushAll();
    UsbTransfer::installSystemFiles();
    PanelProcess::run("sync");
    PanelProcess::run("reboot");
}
