#pragma once
// The system parameter screen on a whole main window in a fresh working
// folder: mould delay 10, defect detection on, no passwords, per-region
// parameters shown; the stored rows and records as the tests read them.
#include "panelfixture.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "paramdatabases.h"
#include "touchguard.h"
#include "warnbox.h"
#include "wizardparawidget.h"

namespace panel {

inline QStringList records()
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database(ParamDatabases::kRecordConnection));
    q.exec("SELECT remarks FROM RECORD");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The integers of a "sysparam" row of "PARAM.db".
inline QStringList stored(const QString& name)
{
    QSqlQuery q(QSqlDatabase::database(ParamDatabases::kParamConnection));
    q.prepare("SELECT value FROM sysparam WHERE name=?");
    q.addBindValue(name);
    q.exec();
    return q.next() ? q.value(0).toString().split(' ', Qt::SkipEmptyParts) : QStringList();
}

struct ParamScreenFixture : WindowFixture {
    WizardParaWidget* s = nullptr;

    // Lays out the folder, changes its stored parameters, builds and shows the window.
    // `prepare` adds to the folder (regions, ...) before the window reads it.
    void start(int cameras, const std::function<void(WizardPara&)>& change = {},
               const std::function<void(Folder&)>& prepare = {})
    {
        startWith(cameras, [&change](WizardPara& p) {
            p.trigInDelay[1] = 10;
            p.isDefectUsed = 1;
            p.isPswUsed = 0;
            p.isRegionKernel = 1;
            if (change)
                change(p);
        }, prepare);
    }
    // The same on the stored parameters changed only by `edit` (none: the
    // factory set as the working-folder tool lays it out).
    void startWith(int cameras, const std::function<void(WizardPara&)>& edit,
                   const std::function<void(Folder&)>& prepare = {})
    {
        folder = new Folder;
        QVERIFY(folder->ok());
        if (edit)
            folder->editParams(edit);
        if (prepare)
            prepare(*folder);
        FakeCamera::install(cameras);
        w = buildWindow();
        s = w->wizardParaWidget;
        w->show();
        // The start-up's note about the missing IO board is shown without
        // waiting; the operator has read it, and touches once the quiet time
        // after a box that came up unasked has passed.
        gpWarnBox->hide();
        QTRY_VERIFY_WITH_TIMEOUT(TouchGuard::quiet(), 5000);
    }
    // The screen as the operator opens it, administrator level held.
    void open()
    {
        w->SlotSystemPara();
        // Opening the screen gives up the administrator level; the pages
        // behind it find it held again.
        w->accessLevel = AccessLevel::Administrator;
        QVERIFY(s->isVisible());
        QCOMPARE(s->curPage, 0);
    }
    // Its Advanced page, administrator level held.
    void openAdvanced()
    {
        open();
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QCOMPARE(s->curPage, 4);
    }
};

} // namespace panel
