#pragma once
// The parameter group controls of the system parameter screen's Advanced
// page: the name field, the group list and Backup, Restore and Delete. The
// files are handled by ParaGroups; this adds the operator's questions, the
// current group (paraGroupIndex, kept in "sysadd.txt") and the restart after
// a restore.
//
// Refused, with a message and nothing changed: an empty or unsafe name, the
// deletion of "default" or of the group in use, a group without a usable
// "PARAM.db", and a backup or restore whose copy failed.
#include <QList>
#include <QObject>

#include "messagenames.h"

class ColorButton;
class ComboBox;
class Edit;
class QWidget;
class WizardParaWidget;

class ParaGroupPanel : public QObject {
    Q_OBJECT
public:
    // Makes the controls on `screen` at their places and fills the list.
    explicit ParaGroupPanel(WizardParaWidget* screen);

    // The controls, for the screen's page.
    QList<QWidget*> controls() const;
    // Every show of the screen: an empty name field and the current group selected.
    void init();

    Edit* EditGroupName;
    ComboBox* ComBoxParaGroup;
    ColorButton* BtnGroupBackup;
    ColorButton* BtnGroupRestore;
    ColorButton* BtnGroupDelete;

public slots:
    void ParaGroupUpdateList();
    void SlotParaGroupChange(int index);
    void SlotParaGroupBackup();
    void SlotParaGroupRestore();
    void SlotParaGroupDelete();

private:
    bool ask(Msg message);
    void warn(const QString& text);
    // The current group: live and working copy, and "sysadd.txt".
    void setCurrentGroup(int index);
    // The groups or the current one changed: the lamp strip reads them anew.
    void groupsChanged();
    void restart();

    WizardParaWidget* screen;
};
