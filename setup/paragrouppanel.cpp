/*
 * Places the parameter group controls on the parameter screen and runs each operator action
 * through ParaGroups, asking first and warning on any refusal or failure. The combo lists the
 * sorted group folders, so a group's position in the list is the value that paraGroupIndex stores.
 * Every change to the list or to the current group goes through setCurrentGroup and groupsChanged,
 * so gpWPara, gpWParaBak, "sysadd.txt" and the lamp strip agree. Backup commits the screen first.
 * Restore stages the group, carries the panel-wide settings into the staged PARAM.db, flushes the
 * databases and commits, and it reboots whenever it got as far as the flush.
 */
#include "paragrouppanel.h"

#include "choosebox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "edit.h"
#include "iostatus.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "numcharinput.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "panelwidesettings.h"
#include "paragroups.h"
#include "process.h"
#include "restartquestion.h"
#include "setuptexts.h"
#include "warnbox.h"
#include "wizardpara.h"
#include "wizardparawidget.h"

#include <QDebug>
#include <QIcon>

using PanelStyle::message;

ParaGroupPanel::ParaGroupPanel(WizardParaWidget* s) : QObject(s), screen(s)
{
    EditGroupName = new Edit(6, s, 1);
    EditGroupName->setObjectName("EditGroupName");
    EditGroupName->setGeometry(30, 115, 250, 60);
    ComBoxParaGroup = new ComboBox(s);
    ComBoxParaGroup->setObjectName("ComBoxParaGroup");
    ComBoxParaGroup->setFont(PanelStyle::font(25));
    ComBoxParaGroup->setItemHeight(50);
    ComBoxParaGroup->setGeometry(30, 180, 250, 60);
    // All three buttons share one column at x 297, spaced 65 pixels apart.
    auto button = [s](Msg text, const char* name, int y) {
        auto* b = new ColorButton(message(text), s, 3);
        b->setObjectName(name);
        b->setGeometry(297, y, 150, 60);
        return b;
    };
    BtnGroupBackup = button(Msg::Backup, "BtnGroupBackup", 115);
    BtnGroupRestore = button(Msg::Restore, "BtnGroupRestore", 180);
    BtnGroupDelete = button(Msg::Delete, "BtnGroupDelete", 245);
    // The keyboard of the name leaves the group's controls in reach.
    EditGroupName->setPadKeepsClear({ComBoxParaGroup, BtnGroupBackup, BtnGroupRestore, BtnGroupDelete});
    connect(BtnGroupBackup, &QPushButton::clicked, this, &ParaGroupPanel::SlotParaGroupBackup);
    connect(BtnGroupRestore, &QPushButton::clicked, this, &ParaGroupPanel::SlotParaGroupRestore);
    connect(BtnGroupDelete, &QPushButton::clicked, this, &ParaGroupPanel::SlotParaGroupDelete);
    connect(ComBoxParaGroup, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ParaGroupPanel::SlotParaGroupChange);
    // The list is filled while the controls are still hidden; init selects the current group at
    // each show.
    ParaGroupUpdateList();
    for (QWidget* w : controls())
        w->hide();
}

QList<QWidget*> ParaGroupPanel::controls() const
{
    return {EditGroupName, ComBoxParaGroup, BtnGroupBackup, BtnGroupRestore, BtnGroupDelete};
}

void ParaGroupPanel::init()
{
    EditGroupName->clear();
    const int current = gpWPara ? gpWPara->paraGroupIndex : 0;
    if (current >= 0 && current < ComBoxParaGroup->count()) {
        ComBoxParaGroup->setCurrentIndex(current);
        // Called directly because setCurrentIndex reports nothing when the index is already
        // current, and the name field was just cleared.
        SlotParaGroupChange(current);
    }
}

void ParaGroupPanel::ParaGroupUpdateList()
{
    // Without the blocker, clear and addItem would run SlotParaGroupChange for each entry; each
    // item's data is its list index.
    const QSignalBlocker quiet(ComBoxParaGroup);
    ComBoxParaGroup->clear();
    const QStringList names = ParaGroups::list();
    for (int i = 0; i < names.size(); ++i)
        ComBoxParaGroup->addItem(QIcon(), names[i], i);
}

void ParaGroupPanel::SlotParaGroupChange(int)
{
    EditGroupName->setText(ComBoxParaGroup->currentText());
}

bool ParaGroupPanel::ask(Msg n)
{
    if (!gpChooseBox)
        return false;
    gpChooseBox->setText(message(n));
    // Only a result of 1 counts as yes; with no box, the answer is no.
    return gpChooseBox->exec() == 1;
}

void ParaGroupPanel::warn(const QString& text)
{
    if (!gpWarnBox)
        return;
    gpWarnBox->setText(text);
    gpWarnBox->exec();
}

void ParaGroupPanel::setCurrentGroup(int index)
{
    // The live parameters and the working copy both take the index, so a later commit of the
    // working copy keeps it; only the live copy is written to the file.
    for (WizardPara* p : {gpWPara, gpWParaBak})
        if (p)
            p->paraGroupIndex = index;
    if (gpWPara && !gpWPara->SaveAddFile())
        qWarning() << "parameter groups: cannot write the current group" << index;
}

void ParaGroupPanel::groupsChanged()
{
    // The lamp strip names the current group by its place in the list of
    // groups: it reads the list again with each change, so that it never
    // looks up a new place in an old list.
    if (auto* w = qobject_cast<PanelWindow*>(gpWin); w && w->ioStatusWidget)
        w->ioStatusWidget->refreshGroups();
}

void ParaGroupPanel::restart()
{
    // Everything is flushed before the sync, so the reboot loses nothing that was written.
    if (gpWin)
        gpWin->FLushAll();
    PanelProcess::run("sync");
    PanelProcess::run("reboot");
}

void ParaGroupPanel::SlotParaGroupBackup()
{
    const QString name = EditGroupName->text();
    // The keypad closes first, whatever the outcome.
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
    if (name.isEmpty()) {
        warn(message(Msg::TheParameterGroupNameIsEmptyPlease));
        return;
    }
    if (!ParaGroups::validName(name)) {
        warn(SetupTexts::text(SetupTexts::GroupNameNotAllowed));
        return;
    }
    if (!ask(Msg::BeSureToSetUpAParameter))
        return;
    // The group keeps the committed parameters; a commit that was refused or
    // failed leaves the screen open, and then there is nothing to keep.
    screen->accept();
    if (screen->isVisible())
        return;
    // The match is exact and case-sensitive, so a name that differs only in case counts as new.
    const bool exists = ComBoxParaGroup->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    if (exists && !ask(Msg::ParameterGroupNameAlreadyExistsDoYou))
        return;
    QString why;
    // numCamera and gDNum choose the template folders: 2 cameras with 3 stages copy cammer11
    // through cammer23.
    if (!ParaGroups::backup(name, numCamera, gDNum, &why)) {
        qWarning().noquote() << "parameter group backup:" << why;
        warn(SetupTexts::text(SetupTexts::GroupCopyFailed).arg(why));
        return;
    }
    // An existing name keeps its place in the list, so the list is rebuilt only for a new name.
    if (!exists)
        ParaGroupUpdateList();
    // A rebuild shifts the groups that sort after the new name, so the index is looked up again
    // rather than assumed.
    const int index = ComBoxParaGroup->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ComBoxParaGroup->setCurrentIndex(index);
    setCurrentGroup(index);
    groupsChanged();
}

void ParaGroupPanel::SlotParaGroupRestore()
{
    const QString name = ComBoxParaGroup->currentText();
    const int index = ComBoxParaGroup->currentIndex();
    if (index < 0)
        return;
    // Only an explicit yes goes on.
    if (RestartQuestion::ask(screen, message(Msg::BeSureToRestoreThisParameterGroup)) != RestartQuestion::kYes)
        return;
    QString why;
    // The group brings its mould back, not the panel as it was set when the
    // group was saved: the panel's own settings (the language first) stay.
    const bool staged = ParaGroups::stageRestore(name, &why)
        && (!gpWPara || PanelWideSettings::carryInto(ParaGroups::stagedParamFile(), *gpWPara, gLan, &why));
    // A failure while staging or carrying the settings leaves the working folder untouched, so
    // dropping the staged copy is enough.
    if (!staged) {
        ParaGroups::dropRestore();
        qWarning().noquote() << "parameter group restore:" << why;
        warn(SetupTexts::text(SetupTexts::GroupNotRestorable).arg(why));
        return;
    }
    // The databases are closed before their files are replaced.
    if (gpWin)
        gpWin->FLushAll();
    // After FLushAll the databases stay closed, so success and failure both end in restart.
    if (!ParaGroups::commitRestore(numCamera, gDNum, &why)) {
        ParaGroups::dropRestore();
        qWarning().noquote() << "parameter group restore:" << why;
        warn(SetupTexts::text(SetupTexts::GroupNotRestorable).arg(why));
        // The databases are closed: the panel starts again on its old files.
        restart();
        return;
    }
    // A restore adds or removes no group, so the selected index is still the group's place in the
    // list.
    setCurrentGroup(index);
    if (gpWin)
        gpWin->InsertRecord(message(Msg::RestoreTheParameterGroupTo).arg(name));
    restart();
}

void ParaGroupPanel::SlotParaGroupDelete()
{
    const QString name = ComBoxParaGroup->currentText();
    if (ComBoxParaGroup->currentIndex() < 0)
        return;
    const QStringList groups = ParaGroups::list();
    const int current = gpWPara ? gpWPara->paraGroupIndex : -1;
    // value gives a default-constructed string for -1 or any index past the end instead of
    // failing.
    const QString inUse = groups.value(current);
    // These checks run before the question, so a refused delete never asks.
    if (name == ParaGroups::kFactory) {
        warn(SetupTexts::text(SetupTexts::FactoryGroupKept));
        return;
    }
    if (name == inUse) {
        warn(SetupTexts::text(SetupTexts::GroupInUseKept));
        return;
    }
    if (!ask(Msg::BeSureToDeleteThisParameterGroup))
        return;
    QString why;
    if (!ParaGroups::remove(name, inUse, &why)) {
        qWarning().noquote() << "parameter group delete:" << why;
        warn(SetupTexts::text(SetupTexts::GroupCopyFailed).arg(why));
        return;
    }
    ComBoxParaGroup->removeItem(ComBoxParaGroup->currentIndex());
    // The current group keeps its name: its position moves up when a group
    // before it went.
    const int removedAt = groups.indexOf(name);
    // With groups a, b, c and c current (index 2), deleting a makes the current index 1.
    if (current > removedAt && removedAt >= 0)
        setCurrentGroup(current - 1);
    groupsChanged();
}
