/*
 * Adds the records page's button, day list and table to the parameter screen and fills the table
 * from a SQLite RECORD table. SlotToRecord lists today followed by the archive files and shows the
 * first entry. UpdateRecord, which also runs when a day is clicked, drops the previous model and
 * builds a new QSqlTableModel. Row 0 uses the shared record connection; any other row uses the
 * page's own "dbList" connection, reopened on the chosen archive file. The destructor removes the
 * model before it closes and removes that connection.
 */
#include "recordpage.h"
#include "recordtextdelegate.h"

#include "colorbutton.h"
#include "fittedtextdelegate.h"
#include "panelstyle.h"
#include "paramdatabases.h"
#include "wizardparawidget.h"

#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QSqlTableModel>
#include <QTableView>

using PanelStyle::message;

// The page is a QObject child of the screen; its widgets are children of the screen and start
// hidden.
RecordPage::RecordPage(WizardParaWidget* s) : QObject(s), screen(s)
{
    BtnToRecord = new ColorButton(message(Msg::OpRecord), s, 3);
    BtnToRecord->setObjectName("BtnToRecord");
    BtnToRecord->setGeometry(720, 115, 150, 60);
    connect(BtnToRecord, &QPushButton::clicked, this, &RecordPage::SlotToRecord);

    recordList = new QListWidget(s);
    recordList->setObjectName("recordList");
    recordList->setGeometry(5, 50, 200, 795);
    recordList->setFont(PanelStyle::font(25));
    connect(recordList, &QListWidget::itemClicked, this, &RecordPage::UpdateRecord);

    recordTable = new QTableView(s);
    recordTable->setObjectName("recordTable");
    recordTable->setGeometry(205, 50, 1600, 795);
    recordTable->setFont(PanelStyle::font(kTextPixels));
    recordTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The user column is narrow for some languages' level words.
    recordTable->setItemDelegateForColumn(1, new FittedTextDelegate(kTextPixels, kSmallestUserText, recordTable));
    // Column 2 holds the operation text and is displayed through RecordTextDelegate.
    recordTable->setItemDelegateForColumn(2, new RecordTextDelegate(recordTable));
    recordTable->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical{width:30px;background:transparent;background-color:rgb(246, 248, 248);"
        "margin:2px,2px,2px,2px;padding-top:30px;padding-bottom:30px;}"
        "QScrollBar::handle{background:lightgray; border:2px solid transparent; border-radius:5px;}");

    // An existing "dbList" connection is reused; otherwise a new SQLite one is registered.
    // database(..., false) fetches it without opening it.
    recordDb = QSqlDatabase::contains(kConnection) ? QSqlDatabase::database(kConnection, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    // An archive is only read; a missing file is not made.
    recordDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    BtnToRecord->hide();
    recordList->hide();
    recordTable->hide();
}

// The order matters. The view lets go of the model and the model is deleted before the connection
// closes. recordDb is then reset to an empty handle, so this object holds no copy of the
// connection when removeDatabase runs.
RecordPage::~RecordPage()
{
    recordTable->setModel(nullptr);
    delete recordModel;
    recordModel = nullptr;
    recordDb.close();
    recordDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnection);
}

QList<QWidget*> RecordPage::controls() const
{
    return {recordList, recordTable};
}

void RecordPage::SlotToRecord()
{
    // A click while the page is already shown does nothing, so the list and its selection are
    // kept.
    if (screen->curPage == kPage)
        return;
    recordList->clear();
    recordList->addItem(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The archives are sorted by name in ascending order and then added from the last one. With
    // names that sort by date, the newest archive therefore comes right after today.
    const QStringList archives = QDir(QStringLiteral("RECORD")).entryList({QStringLiteral("*.db")},
                                                                          QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (int i = archives.size() - 1; i >= 0; --i)
        recordList->addItem(QString(archives[i]).remove(QStringLiteral(".db")));
    recordList->setCurrentRow(0);
    // setCurrentRow does not emit itemClicked, so the first day's table is filled by calling
    // UpdateRecord directly.
    UpdateRecord(recordList->item(0));
    screen->curPage = kPage;
    screen->DoChangePage();
}

void RecordPage::UpdateRecord(QListWidgetItem* item)
{
    // The model is detached before it is deleted, so the view never points at a deleted model. A
    // null item leaves the table empty.
    recordTable->setModel(nullptr);
    delete recordModel;
    recordModel = nullptr;
    if (!item)
        return;
    QSqlDatabase db;
    // Row 0 (today) reads the shared kRecordConnection. Other rows reopen recordDb on
    // RECORD/<name>.db, and a failed open returns with no model.
    if (recordList->row(item) == 0) {
        db = QSqlDatabase::database(ParamDatabases::kRecordConnection);
    } else {
        recordDb.close();
        recordDb.setDatabaseName(QStringLiteral("%1//%2.db").arg(QDir(QStringLiteral("RECORD")).absolutePath(), item->text()));
        if (!recordDb.open())
            return;
        db = recordDb;
    }
    // The model is parented to the screen but is deleted explicitly, both here and in the
    // destructor.
    recordModel = new QSqlTableModel(screen, db);
    // OnManualSubmit, with no submit anywhere, means the model never writes back to the database.
    recordModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    recordModel->setTable(QStringLiteral("RECORD"));
    recordModel->setSort(0, Qt::DescendingOrder);
    recordModel->select();
    recordModel->setHeaderData(0, Qt::Horizontal, message(Msg::Time));
    recordModel->setHeaderData(1, Qt::Horizontal, message(Msg::User));
    recordModel->setHeaderData(2, Qt::Horizontal, message(Msg::OperationContent));
    recordTable->setModel(recordModel);
    recordTable->verticalHeader()->hide();
    // Column 1's width is kUserColumnWidth, the width its FittedTextDelegate fits the level words
    // into.
    recordTable->setColumnWidth(0, 120);
    recordTable->setColumnWidth(1, kUserColumnWidth);
    recordTable->setColumnWidth(2, 1330);
}
