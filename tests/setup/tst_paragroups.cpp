// Parameter groups: names that are refused, a group saved, switched and
// restored byte for byte, a group that cannot be restored changing nothing,
// and the Advanced page's controls driven by touch on a whole main window.
#include "paramscreenfixture.h"
#include "setupfiles.h"
#include "shots.h"
#include "panelstyle.h"
#include "modalanswers.h"
#include "colorbutton.h"
#include "combobox.h"
#include "edit.h"
#include "iostatus.h"
#include "paragrouppanel.h"
#include "paragroups.h"
#include "paramdatabases.h"
#include "paramrows.h"
#include "paramstore.h"
#include "setuptexts.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QtTest>

using namespace panel;

namespace {

// Every file below `dir` with its bytes, by relative path.
QMap<QString, QByteArray> tree(const QString& dir)
{
    // Keys are paths relative to `dir`, so two snapshots of the same folder compare equal only
    // when the same files hold the same bytes. QDir::Hidden brings in dot-files such as the
    // .paraGroup- staging folders. QMap keeps its keys sorted, so the order files are found in
    // does not matter.
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        out[QDir(dir).relativeFilePath(f)] = readFile(f);
    }
    return out;
}

// A small SQLite file whose one row tells it apart.
void database(const QString& path, const QString& tag)
{
    // Removing the file first gives a database with exactly one tag row. On an existing file,
    // CREATE TABLE would fail and the INSERT would add a second row.
    QFile::remove(path);
    {
        // The connection lives in an inner block so that `db` and `q` are destroyed before
        // removeDatabase. Every helper uses the one connection name "groupfixture" and removes it
        // before returning, so only one connection is ever open.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "groupfixture");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.exec("CREATE TABLE sysparam(name TEXT, value TEXT)");
        q.exec(QString("INSERT INTO sysparam VALUES('tag','%1')").arg(tag));
        db.close();
    }
    QSqlDatabase::removeDatabase("groupfixture");
}

// The value a stored position (a field number; kLanguage; kPassword for the
// operator password, compared as its number) has in the "PARAM.db" at `path`,
// or sets it there.
constexpr int kPassword = -100;
// The value is read through ParamStore::load, the same reader the panel uses. kPassword is
// negative, so it never equals a FIELD() position, which is always at least 0. Returns 0 when the
// file cannot be opened.
int storedValue(const QString& path, int position)
{
    int value = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "groupfixture");
        db.setDatabaseName(path);
        if (db.open()) {
            WizardPara p;
            int language = 1;
            ParamStore::load(p, db, language);
            value = position == ParamRows::kLanguage ? language
                    : position == kPassword          ? p.passwordText().toInt()
                                                     : p.field(position);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("groupfixture");
    return value;
}
// Load, change one value, save: every other row is written back as the file had it. The language
// is passed back to save separately because load returns it outside WizardPara.
void setStored(const QString& path, int position, int value)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "groupfixture");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        WizardPara p;
        int language = 1;
        ParamStore::load(p, db, language);
        if (position == ParamRows::kLanguage)
            language = value;
        else if (position == kPassword)
            QVERIFY(p.setPasswordText(QString::number(value)));
        else
            p.setField(position, value);
        QVERIFY(ParamStore::save(p, db, language));
        db.close();
    }
    QSqlDatabase::removeDatabase("groupfixture");
}
// The tag row of a database made by database().
QString tagOf(const QString& path)
{
    // Stays empty when the file cannot be opened or has no tag row.
    QString tag;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "groupfixture");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT value FROM sysparam WHERE name='tag'");
            if (q.next())
                tag = q.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("groupfixture");
    return tag;
}

// WizardPara is handled here as a run of int32 fields, and FIELD gives a member's position in that
// run: its byte offset divided by four. A member that starts at byte 8 is position 2. An array
// element such as outPolarity[0] gives that element's own position.
#define FIELD(member) int(offsetof(WizardPara, member) / sizeof(int32_t))

} // namespace

// Each test runs in a new temporary directory that is made current, so ParaGroups' relative paths
// such as "PARAM.db" and "paraGroup/" land inside it.
class TstParaGroups : public QObject {
    Q_OBJECT
    QTemporaryDir* dir = nullptr;

    // A working state: PARAM.db and the template folders of 2 cameras x 2 stages.
    void workingState(const QString& tag)
    {
        database("PARAM.db", tag);
        for (const QString& t : ParaGroups::templateFolders(2, 2))
            writeFile(t + "/template0.bmp", (t + tag).toUtf8());
    }
    // Leaves out the groups and the hidden staging folders, so a comparison sees only what a
    // restore is meant to replace.
    QMap<QString, QByteArray> working() const
    {
        QMap<QString, QByteArray> out = tree(".");
        for (auto it = out.begin(); it != out.end();)
            it = it.key().startsWith("paraGroup/") || it.key().startsWith(".paraGroup-") ? out.erase(it) : std::next(it);
        return out;
    }

private slots:
    void init()
    {
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        QDir::setCurrent(dir->path());
        // Every test starts with a factory group "default" whose PARAM.db carries the tag
        // "factory".
        QDir().mkpath("paraGroup/default");
        database("paraGroup/default/PARAM.db", "factory");
    }
    void cleanup()
    {
        dropModalAnswers();
        // The current directory is moved out of the temporary folder before that folder is
        // deleted, so it never points at a removed directory.
        QDir::setCurrent(QDir::tempPath());
        delete dir;
        dir = nullptr;
    }

    // Only "plain" and "cjk" are accepted. The other rows each try one way to break out of
    // paraGroup or into a shell or file name: dots, separators, whitespace, a control character,
    // or a 65-character name.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "moldA" << true;
        QTest::newRow("cjk") << QString::fromUtf8("模具_1-b.v2") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("up") << "../x" << false;
        QTest::newRow("dots") << ".." << false;
        QTest::newRow("dots inside") << "a..b" << false;
        QTest::newRow("hidden") << ".x" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("command") << "x;touch p" << false;
        QTest::newRow("newline") << "a\nb" << false;
        QTest::newRow("too long") << QString(65, 'a') << false;
    }
    // A valid name is only checked by validName. For a refused name, backup must fail and give a
    // reason, stageRestore and remove must fail, and the whole directory tree, hidden files
    // included, must be byte for byte as before.
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        workingState("w");
        const QMap<QString, QByteArray> before = tree(dir->path());
        QCOMPARE(ParaGroups::validName(name), valid);
        if (valid)
            return;
        QString why;
        QVERIFY(!ParaGroups::backup(name, 2, 2, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!ParaGroups::stageRestore(name));
        QVERIFY(!ParaGroups::remove(name, "moldA"));
        QCOMPARE(tree(dir->path()), before);
    }

    void savedSwitchedAndRestoredByteForByte()
    {
        workingState("A");
        const QMap<QString, QByteArray> a = working();
        QVERIFY(ParaGroups::backup("moldA", 2, 2));
        QCOMPARE(readFile("paraGroup/moldA/PARAM.db"), readFile("PARAM.db"));
        for (const QString& t : ParaGroups::templateFolders(2, 2))
            QVERIFY(QFileInfo("paraGroup/moldA/" + t).isDir());
        QCOMPARE(ParaGroups::list(), QStringList({"default", "moldA"}));

        // B has no template0 in cammer22 and has an extra template5 there. Restoring A must
        // therefore drop template5 and bring template0 back: a restore replaces the working state,
        // it does not merge into it.
        workingState("B");
        QFile::remove("cammer22/template0.bmp");
        writeFile("cammer22/template5.bmp", "only in B");
        const QMap<QString, QByteArray> b = working();
        QVERIFY(ParaGroups::backup("moldB", 2, 2));

        // A restore takes two steps, stageRestore and then commitRestore. Only the commit touches
        // the working files.
        QVERIFY(ParaGroups::stageRestore("moldA"));
        QCOMPARE(working(), b); // staging changes nothing of the working state yet
        QVERIFY(ParaGroups::commitRestore(2, 2));
        QCOMPARE(working(), a);
        QVERIFY(ParaGroups::stageRestore("moldB"));
        QVERIFY(ParaGroups::commitRestore(2, 2));
        QCOMPARE(working(), b);
        // After a commit, neither hidden staging folder is left behind.
        QVERIFY(!QFileInfo::exists(".paraGroup-restore"));
        QVERIFY(!QFileInfo::exists(".paraGroup-replaced"));
    }

    // A second backup under the same name replaces the group folder as a whole. A file that only
    // the old copy had is gone, and the list gains no duplicate.
    void backupOverAnExistingGroupReplacesIt()
    {
        workingState("A");
        QVERIFY(ParaGroups::backup("moldA", 2, 2));
        writeFile("paraGroup/moldA/marker", "old");
        workingState("B");
        QVERIFY(ParaGroups::backup("moldA", 2, 2));
        QVERIFY(!QFileInfo::exists("paraGroup/moldA/marker"));
        QCOMPARE(readFile("paraGroup/moldA/PARAM.db"), readFile("PARAM.db"));
        QCOMPARE(ParaGroups::list(), QStringList({"default", "moldA"}));
    }

    // A group whose PARAM.db is not an SQLite file, and a group that does not exist, are both
    // refused at the staging step, and the reason names PARAM.db. A commit with nothing staged
    // fails, and no file in the tree changes.
    void groupWithoutParametersIsNotRestored()
    {
        workingState("A");
        QDir().mkpath("paraGroup/broken/cammer11");
        writeFile("paraGroup/broken/PARAM.db", "not a database");
        const QMap<QString, QByteArray> before = tree(dir->path());
        QString why;
        QVERIFY(!ParaGroups::stageRestore("broken", &why));
        QVERIFY(why.contains("PARAM.db"));
        QVERIFY(!ParaGroups::stageRestore("missing"));
        QVERIFY(!ParaGroups::commitRestore(2, 2)); // nothing staged
        QCOMPARE(tree(dir->path()), before);
    }

    // "default" has no template folders. Restoring it takes its files, SN.db included, and leaves
    // none of the working template folders.
    void restoringTheFactorySetDropsTheTemplates()
    {
        workingState("A");
        writeFile("paraGroup/default/SN.db", "factory serials");
        QVERIFY(ParaGroups::stageRestore("default"));
        QVERIFY(ParaGroups::commitRestore(2, 2));
        QCOMPARE(readFile("PARAM.db"), readFile("paraGroup/default/PARAM.db"));
        QCOMPARE(readFile("SN.db"), QByteArray("factory serials"));
        for (const QString& t : ParaGroups::templateFolders(2, 2))
            QVERIFY(!QFileInfo::exists(t));
    }

    // remove(name, current) refuses the factory group and the group passed as current. It removes
    // any other group.
    void deleteRefusesFactoryAndCurrent()
    {
        workingState("A");
        QVERIFY(ParaGroups::backup("moldA", 2, 2));
        QVERIFY(ParaGroups::backup("moldB", 2, 2));
        QVERIFY(!ParaGroups::remove("default", "moldA"));
        QVERIFY(!ParaGroups::remove("moldA", "moldA"));
        QCOMPARE(ParaGroups::list(), QStringList({"default", "moldA", "moldB"}));
        QVERIFY(ParaGroups::remove("moldB", "moldA"));
        QCOMPARE(ParaGroups::list(), QStringList({"default", "moldA"}));
    }
};

// The controls on the Advanced page of a whole main window.
class TstParaGroupScreen : public QObject, public ParamScreenFixture {
    Q_OBJECT
    ParaGroupPanel* g = nullptr;

    void openAdvanced()
    {
        // The group controls only show on the Advanced page, so a visible Backup button proves the
        // page really opened.
        ParamScreenFixture::openAdvanced();
        QVERIFY(g->BtnGroupBackup->isVisible());
    }
private slots:
    void initTestCase()
    {
        initProcess();
        // The expected message texts and the language stored by restores assume language 1.
        gLan = 1;
    }
    void init()
    {
        start(2);
        g = s->paraGroups;
        // Each test starts without a commands.log, so commands() sees only what this test asked
        // for.
        QFile::remove("commands.log");
    }
    void cleanup() { stop(); }

    // Backup asks for confirmation first, closes the setup screen, selects the new group at index
    // 1 in both the live and the backup records, and writes 1 to sysadd.txt. It asks for no
    // command such as a reboot.
    void backupSelectsTheNewGroupAndKeepsItsPlace()
    {
        openAdvanced();
        QCOMPARE(g->ComBoxParaGroup->currentText(), QString("default"));
        QCOMPARE(g->EditGroupName->text(), QString("default"));
        g->EditGroupName->setText("moldA");
        QStringList asked;
        // The commit may ask about changed parameters too.
        answerModals({true, true}, &asked);
        QTest::mouseClick(g->BtnGroupBackup, Qt::LeftButton);
        QCOMPARE(asked.value(0), PanelStyle::message(Msg::BeSureToSetUpAParameter));
        QVERIFY(!s->isVisible());
        QCOMPARE(readFile("paraGroup/moldA/PARAM.db"), readFile("PARAM.db"));
        QCOMPARE(g->ComBoxParaGroup->currentText(), QString("moldA"));
        QCOMPARE(gpWPara->paraGroupIndex, 1);
        QCOMPARE(gpWParaBak->paraGroupIndex, 1);
        QCOMPARE(readFile("sysadd.txt").trimmed(), QByteArray("1"));
        QVERIFY(commands().isEmpty());
    }

    // An empty name has its own message. A blank name, a path going up and a shell-like name share
    // GroupNameNotAllowed.
    void refusalsAreShownAndChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << PanelStyle::message(Msg::TheParameterGroupNameIsEmptyPlease);
        QTest::newRow("blank") << " " << SetupTexts::text(SetupTexts::GroupNameNotAllowed);
        QTest::newRow("up") << "../x" << SetupTexts::text(SetupTexts::GroupNameNotAllowed);
        QTest::newRow("command") << "x;touch p" << SetupTexts::text(SetupTexts::GroupNameNotAllowed);
    }
    void refusalsAreShownAndChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        openAdvanced();
        // The listings of the current and parent folders, hidden entries included, catch anything
        // a name like "../x" could create outside paraGroup.
        const QMap<QString, QByteArray> groups = tree("paraGroup");
        const QStringList here = QDir(".").entryList(QDir::AllEntries | QDir::Hidden);
        const QStringList above = QDir("..").entryList(QDir::AllEntries | QDir::Hidden);
        const QByteArray params = readFile("PARAM.db");
        g->EditGroupName->setText(name);
        QStringList shown;
        answerModals({true}, &shown);
        QTest::mouseClick(g->BtnGroupBackup, Qt::LeftButton);
        // Exactly one message is shown, and after it the screen stays open with nothing written.
        QCOMPARE(shown, QStringList({message}));
        QCOMPARE(tree("paraGroup"), groups);
        QCOMPARE(QDir(".").entryList(QDir::AllEntries | QDir::Hidden), here);
        QCOMPARE(QDir("..").entryList(QDir::AllEntries | QDir::Hidden), above);
        QCOMPARE(readFile("PARAM.db"), params);
        QVERIFY(s->isVisible());
    }

    // The screen opens with "default" selected, so Delete must refuse with FactoryGroupKept and
    // keep its PARAM.db.
    void deleteOfFactoryOrCurrentGroupIsRefused()
    {
        openAdvanced();
        QStringList shown;
        answerModals({true}, &shown);
        QTest::mouseClick(g->BtnGroupDelete, Qt::LeftButton);
        QCOMPARE(shown, QStringList({SetupTexts::text(SetupTexts::FactoryGroupKept)}));
        QVERIFY(QFileInfo("paraGroup/default/PARAM.db").isFile());
    }

    // The list is default, moldA, moldB, with moldB (index 2) in use. Deleting moldA leaves 2
    // entries, and the in-use index moves from 2 to 1 so that it still names moldB. The name field
    // follows the new selection.
    void deleteMovesTheSelectionAndKeepsTheCurrentGroup()
    {
        QVERIFY(ParaGroups::backup("moldA", numCamera, gDNum));
        QVERIFY(ParaGroups::backup("moldB", numCamera, gDNum));
        gpWPara->paraGroupIndex = 2; // moldB in use
        g->ParaGroupUpdateList();
        openAdvanced();
        QCOMPARE(g->ComBoxParaGroup->currentText(), QString("moldB"));
        g->ComBoxParaGroup->setCurrentIndex(1);
        QCOMPARE(g->EditGroupName->text(), QString("moldA"));
        QStringList asked;
        answerModals({true}, &asked);
        QTest::mouseClick(g->BtnGroupDelete, Qt::LeftButton);
        QCOMPARE(asked, QStringList({PanelStyle::message(Msg::BeSureToDeleteThisParameterGroup)}));
        QVERIFY(!QFileInfo::exists("paraGroup/moldA"));
        QCOMPARE(g->ComBoxParaGroup->count(), 2);
        QCOMPARE(g->EditGroupName->text(), g->ComBoxParaGroup->currentText());
        QCOMPARE(gpWPara->paraGroupIndex, 1); // still moldB
        QCOMPARE(readFile("sysadd.txt").trimmed(), QByteArray("1"));
    }

    void restoreReplacesRecordsAndRestarts()
    {
        const QByteArray live = readFile("PARAM.db");
        QVERIFY(ParaGroups::backup("moldA", numCamera, gDNum));
        // The group's parameters differ from the working ones.
        database("paraGroup/moldA/PARAM.db", "group");
        const QByteArray group = readFile("paraGroup/moldA/PARAM.db");
        QVERIFY(group != live);
        g->ParaGroupUpdateList();
        openAdvanced();
        g->ComBoxParaGroup->setCurrentIndex(1);
        QStringList asked;
        answerModals({true}, &asked);
        QTest::mouseClick(g->BtnGroupRestore, Qt::LeftButton);
        QCOMPARE(asked, QStringList({PanelStyle::message(Msg::BeSureToRestoreThisParameterGroup)}));
        // The group's own rows came back; the panel's own settings were
        // written beside them (restoreKeepsThePanelsOwnSettings).
        QCOMPARE(tagOf("PARAM.db"), QString("group"));
        QCOMPARE(storedValue("PARAM.db", ParamRows::kLanguage), gLan);
        QCOMPARE(gpWPara->paraGroupIndex, 1);
        // A restore is logged with the group's name and ends in one "reboot" command.
        QCOMPARE(records().last(), QString("Restore the parameter group to moldA"));
        QCOMPARE(commands(), QStringList({"reboot"}));
    }

    // A group brings its mould back, not the panel as it was set when the
    // group was saved: each setting either comes from the group (the
    // mould's) or stays as the running panel has it (the panel's own).
    void restoreKeepsThePanelsOwnSettings_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("groupValue");
        QTest::addColumn<bool>("panelWide");
        QTest::newRow("language") << int(ParamRows::kLanguage) << 3 << true;
        QTest::newRow("operator password") << kPassword << 4321 << true;
        QTest::newRow("passwords in use") << FIELD(isPswUsed) << 1 << true;
        QTest::newRow("Don't Detect protected") << FIELD(isPswNoDetect) << 1 << true;
        QTest::newRow("logout time") << FIELD(logoutTime) << 77 << true;
        QTest::newRow("clamp output initial state") << FIELD(outPolarity[0]) << 1 << true;
        QTest::newRow("output 4 used for") << FIELD(mirrorOutput) << 2 << true;
        QTest::newRow("IO board port") << FIELD(comNo) << 3 << true;
        QTest::newRow("screen-off time") << FIELD(lcdOffTime) << 900 << true;
        QTest::newRow("result statistics") << FIELD(isStatistics) << 1 << true;
        QTest::newRow("mould stage delay") << FIELD(trigInDelay[1]) << 77 << false;
        QTest::newRow("exposure of camera 1") << FIELD(exposeTime[0]) << 33 << false;
        QTest::newRow("defect area") << FIELD(defectArea) << 123 << false;
        QTest::newRow("re-detections") << FIELD(reCheckNum) << 4 << false;
    }
    // The backup starts as a copy of the live rows. Then one value in the group is set to
    // `groupValue`, which must differ from the live one. After the restore, a panel-wide setting
    // still holds the live value and any other takes the group's. The group file stays unchanged
    // byte for byte, so the panel's values are written only into the working PARAM.db.
    void restoreKeepsThePanelsOwnSettings()
    {
        QFETCH(int, position);
        QFETCH(int, groupValue);
        QFETCH(bool, panelWide);
        QVERIFY(ParaGroups::backup("moldA", numCamera, gDNum));
        const int live = storedValue("PARAM.db", position);
        QVERIFY(live != groupValue);
        setStored("paraGroup/moldA/PARAM.db", position, groupValue);
        QCOMPARE(storedValue("paraGroup/moldA/PARAM.db", position), groupValue);
        const QByteArray group = readFile("paraGroup/moldA/PARAM.db");
        g->ParaGroupUpdateList();
        openAdvanced();
        g->ComBoxParaGroup->setCurrentIndex(1);
        answerModals({true});
        QTest::mouseClick(g->BtnGroupRestore, Qt::LeftButton);
        QCOMPARE(commands(), QStringList({"reboot"}));
        QCOMPARE(storedValue("PARAM.db", position), panelWide ? live : groupValue);
        // The group itself is as it was saved.
        QCOMPARE(readFile("paraGroup/moldA/PARAM.db"), group);
    }

    // The lamp strip names the group in use after every change of the
    // groups: a new one made by Backup at once, and still the same one
    // after a group before it in the list was deleted.
    void stripNamesTheGroupInUse()
    {
        // The list is default, moldA, moldC, so index 2 is moldC. The backup of moldB sorts
        // between them and takes index 2, and Backup makes it the group in use. Deleting moldA
        // then shifts it to index 1.
        QVERIFY(ParaGroups::backup("moldA", numCamera, gDNum));
        QVERIFY(ParaGroups::backup("moldC", numCamera, gDNum));
        gpWPara->paraGroupIndex = 2; // moldC in use, as the strip read it
        w->ioStatusWidget->refreshGroups();
        QCOMPARE(w->ioStatusWidget->currentState().group, QString("moldC"));
        g->ParaGroupUpdateList();
        openAdvanced();
        g->EditGroupName->setText("moldB");
        answerModals({true, true});
        QTest::mouseClick(g->BtnGroupBackup, Qt::LeftButton);
        QCOMPARE(gpWPara->paraGroupIndex, 2);
        QCOMPARE(w->ioStatusWidget->currentState().group, QString("moldB"));
        // Saves a picture of the strip, one per language, named after gLan.
        saveShot(w->ioStatusWidget, QString("strip-new-group-lan%1").arg(gLan));

        openAdvanced();
        g->ComBoxParaGroup->setCurrentIndex(g->ComBoxParaGroup->findText("moldA"));
        answerModals({true});
        QTest::mouseClick(g->BtnGroupDelete, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists("paraGroup/moldA"));
        QCOMPARE(gpWPara->paraGroupIndex, 1);
        QCOMPARE(w->ioStatusWidget->currentState().group, QString("moldB"));
    }

    // Answering no to the restore question leaves PARAM.db byte for byte as it was and sends no
    // command.
    void restoreDeclinedChangesNothing()
    {
        QVERIFY(ParaGroups::backup("moldA", numCamera, gDNum));
        database("paraGroup/moldA/PARAM.db", "group");
        g->ParaGroupUpdateList();
        openAdvanced();
        g->ComBoxParaGroup->setCurrentIndex(1);
        const QByteArray live = readFile("PARAM.db");
        answerModals({false});
        QTest::mouseClick(g->BtnGroupRestore, Qt::LeftButton);
        QCOMPARE(readFile("PARAM.db"), live);
        QVERIFY(commands().isEmpty());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Both test objects run under one QApplication, because the screen tests need widgets. Their
    // results are ORed, so a failure in either gives a nonzero exit.
    int status = 0;
    {
        TstParaGroups t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TstParaGroupScreen t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "tst_paragroups.moc"
