#pragma once
// The records page of the system parameter screen (page 5): the days on the
// left (today first, then the archives of "./RECORD" from the newest), the
// chosen day's operation records on the right, newest first. Read only: the
// view takes no edits, its model never submits, and an archive is opened
// read-only (a missing or unreadable one leaves the table empty and creates
// nothing).
#include <QList>
#include <QObject>
#include <QSqlDatabase>

class ColorButton;
class QListWidget;
class QListWidgetItem;
class QSqlTableModel;
class QTableView;
class QWidget;
class WizardParaWidget;

class RecordPage : public QObject {
    Q_OBJECT
public:
    explicit RecordPage(WizardParaWidget* screen);
    ~RecordPage() override;

    static constexpr int kPage = 5;
    // The table's text size, and the floor of the user column's.
    static constexpr int kTextPixels = 25;
    static constexpr int kSmallestUserText = 12;
    static constexpr int kUserColumnWidth = 125;
    inline static const QString kConnection = QStringLiteral("dbList");

    // The page's own controls, and the Advanced page's button that opens it.
    QList<QWidget*> controls() const;
    ColorButton* BtnToRecord;
    QListWidget* recordList;
    QTableView* recordTable;
    QSqlTableModel* model() const { return recordModel; }

public slots:
    void SlotToRecord();
    void UpdateRecord(QListWidgetItem* item);

private:
    WizardParaWidget* screen;
    QSqlDatabase recordDb;
    QSqlTableModel* recordModel = nullptr;
};
