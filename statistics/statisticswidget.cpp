/*
 * Full-screen statistics page: a day list with the live day on top and archived days newest first,
 * one tab per camera plus an all-cameras tab, and buttons to export or return. Choosing a day
 * makes gpResStatisticsParam load that day into shownCount, either from liveCount or from an
 * archive file opened on a separate connection, and the current tab then redraws from it.
 * ResStatisticsParam creates the page through `instance` when needed, calls updateList on a day
 * change and calls checkUpdate after each verdict. Export hides the page, asks for a USB stick,
 * writes a tab-separated sheet of the shown day, then syncs and unmounts.
 */
#include "statisticswidget.h"

#include "camereatabwidget.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "main.h"
#include "panelclock.h"
#include "paneldevices.h"
#include "panelstyle.h"
#include "process.h"
#include "resstatisticsparam.h"
#include "safesave.h"
#include "warnbox.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QListWidget>
#include <QSqlQuery>

// Set by the constructor; ResStatisticsParam uses it to create the page once and to reach it
// afterwards.
StatisticsWidget* StatisticsWidget::instance = nullptr;

namespace {

const char* const kArchiveFolder = "./ResStatistics";

// Told when the sheet did not reach the disk; the message table has no entry
// for it.
QString exportFailedText()
{
    static const char* const texts[4] = {"导出失败！", "Failed to export the data", "匯出失敗！",
                                         "データのエクスポートに失敗しました"};
    // Indexed by gLan; any value outside 0-3 uses the first text.
    return QString::fromUtf8(texts[gLan >= 0 && gLan < 4 ? gLan : 0]);
}

} // namespace

StatisticsWidget::StatisticsWidget(QWidget* parent) : QWidget(parent)
{
    instance = this;
    // A full panel screen of its own, like the main window.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Centred on the gShowW by gShowH screen.
    setGeometry(gShowW / 2 - 960, gShowH / 2 - 540, 1920, 1080);

    cameraTabWidget = new QTabWidget(this);
    cameraTabWidget->setFixedSize(1738, 980);
    cameraTabWidget->setStyleSheet(QStringLiteral("QTabBar::tab{width: 200px; height: 50px; font-size: 25px;}"));
    // Tab i shows camera (i + 8) % 9: tab 0 is record 8, the all-cameras one, and tab 1 is camera
    // 0, labelled 1. Tabs run up to numCamera, at most 9 of them.
    for (int i = 0; i <= numCamera && i < 9; ++i) {
        cameraTabs[i] = new CamereaTabWidget((i + 8) % 9, this);
        cameraTabs[i]->setFixedSize(1738, 980);
        cameraTabs[i]->setStyleSheet(QStringLiteral("QTabBar::tab{width: 250px; height: 50px; font-size: 25px;}"));
        cameraTabWidget->addTab(cameraTabs[i],
                                i == 0 ? PanelStyle::message(Msg::StatisticsAllCameras) : PanelStyle::message(Msg::StatisticsCamera).arg(i));
    }

    dayList = new QListWidget(this);
    dayList->setFixedHeight(980);
    QFont listFont = dayList->font();
    listFont.setPointSize(10);
    dayList->setFont(listFont);
    connect(dayList, &QListWidget::itemClicked, this, &StatisticsWidget::UpdateRecord);

    returnButton = new ColorButton(PanelStyle::message(Msg::Return), this, 3);
    exportButton = new ColorButton(PanelStyle::message(Msg::ExportDT), this, 3);
    returnButton->setFixedSize(300, 50);
    exportButton->setFixedSize(300, 50);
    connect(returnButton, &QPushButton::clicked, this, &StatisticsWidget::SlotConfirm);
    connect(exportButton, &QPushButton::clicked, this, &StatisticsWidget::SlotExportData);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->addWidget(dayList, 0, 0, 15, 1, Qt::AlignTop);
    grid->addWidget(cameraTabWidget, 0, 1, 15, 10, Qt::AlignTop);
    grid->addWidget(exportButton, 15, 0, 1, 11, Qt::AlignRight);
    grid->addWidget(returnButton, 15, 1, 1, 11, Qt::AlignCenter);

    // Archived days open on their own named connection, so resDb stays on the live file.
    listDb = QSqlDatabase::contains(QStringLiteral("dbListRes"))
                 ? QSqlDatabase::database(QStringLiteral("dbListRes"), false)
                 : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbListRes"));
}

void StatisticsWidget::showEvent(QShowEvent* event)
{
    updateList();
    QWidget::showEvent(event);
}

void StatisticsWidget::updateList()
{
    dayList->clear();
    if (gpResStatisticsParam)
        dayList->addItem(gpResStatisticsParam->dayName);
    QStringList days = QDir(kArchiveFolder).entryList({QStringLiteral("*.db")}, QDir::AllEntries | QDir::NoDotAndDotDot,
                                                      QDir::Name);
    // Archive names are yyyy-MM-dd, so reverse name order puts the newest first; left(size - 3)
    // drops ".db".
    for (auto it = days.crbegin(); it != days.crend(); ++it)
        dayList->addItem(it->left(it->size() - 3));
    if (dayList->count() == 0)
        return;
    // The first entry is selected and loaded each time the list is rebuilt.
    dayList->setCurrentRow(0);
    UpdateRecord(dayList->item(0));
}

void StatisticsWidget::UpdateRecord(QListWidgetItem* item)
{
    if (!gpResStatisticsParam || !item)
        return;
    // Row 0 is the live day, whose counts come from memory rather than the file.
    if (dayList->currentRow() == 0) {
        gpResStatisticsParam->setFindCount();
    } else {
        // Closed before the name changes, so that the open below uses the chosen archive.
        listDb.close();
        listDb.setDatabaseName(QStringLiteral("%1//%2.db").arg(QDir(kArchiveFolder).absolutePath(), item->text()));
        // When the archive cannot be opened, shownCount and shownDay keep the previous day.
        if (!listDb.isOpen() && !listDb.open()) {
            qWarning().noquote() << "statistics of" << item->text() << "cannot be opened";
            return;
        }
        gpResStatisticsParam->setFindCount(QSqlQuery(listDb));
    }
    shownDay = item->text();
    // Only the visible tab redraws here.
    if (auto* tab = qobject_cast<CamereaTabWidget*>(cameraTabWidget->currentWidget()))
        tab->updateData();
}

void StatisticsWidget::checkUpdate()
{
    if (dayList->currentRow() != 0 || !gpResStatisticsParam)
        return;
    // The page shows the live counters, so a new verdict appears at once.
    gpResStatisticsParam->setFindCount();
    if (auto* tab = qobject_cast<CamereaTabWidget*>(cameraTabWidget->currentWidget()))
        tab->updateData();
}

void StatisticsWidget::SlotConfirm()
{
    hide();
}

QByteArray StatisticsWidget::exportSheet() const
{
    QByteArray out;
    const ResStatisticsParam* s = gpResStatisticsParam;
    if (!s)
        return out;
    // Cells are joined by tabs and each row ends in CR LF, encoded as UTF-8.
    const auto line = [&](const QStringList& cells) { out += cells.join(QLatin1Char('\t')).toUtf8() + "\r\n"; };
    line({PanelStyle::message(Msg::StatisticsTotal), shownDay});
    QStringList header{QString(), QString()};
    for (int h = 0; h < 24; ++h)
        header << QString::number(h);
    header << PanelStyle::message(Msg::Total) << PanelStyle::message(Msg::NGTotal) << PanelStyle::message(Msg::NGRate);
    line(header);
    // Rows follow the tab order: all cameras first, then camera 0. Within each camera, j = 0 is
    // stage 8, the all-stages record, followed by stages 0 to gDNum - 1.
    for (int i = 0; i <= numCamera && i < 9; ++i) {
        const int cam = (i + 8) % 9;
        const QString camName = i == 0 ? PanelStyle::message(Msg::StatisticsAllCameras) : PanelStyle::message(Msg::StatisticsCamera).arg(i);
        for (int j = 0; j <= gDNum && j < 9; ++j) {
            const int stage = (j + 8) % 9;
            const QString stageName = cameraTabs[i] ? cameraTabs[i]->tabText(j) : QString::number(stage);
            const int ng = s->getCount(WholeDay, false, cam, stage);
            const int total = s->getCount(WholeDay, true, cam, stage) + ng;
            // Each record gives an OK row and an NG row, and only the OK row carries the totals.
            // Example: 97 OK and 3 NG give total 100, NG 3 and rate 3; 2 OK and 1 NG give 33.33
            // (four significant digits).
            for (bool ok : {true, false}) {
                QStringList cells{camName + QLatin1Char(' ') + stageName, ok ? QStringLiteral("OK") : QStringLiteral("NG")};
                // getRes reads shownCount, so the sheet holds the day on display, which may be an
                // archived one.
                for (int v : s->getRes(WholeDay, ok, cam, stage))
                    cells << QString::number(v);
                if (ok)
                    cells << QString::number(total) << QString::number(ng)
                          << QStringLiteral("%1").arg(total ? ng * 100.0 / total : 0.0, 0, 'g', 4);
                line(cells);
            }
        }
    }
    return out;
}

bool StatisticsWidget::writeExport(const QString& mountPoint, const QString& stamp)
{
    const QString path = QStringLiteral("%1/%2.xls").arg(mountPoint, stamp);
    const QByteArray sheet = exportSheet();
    QString why;
    if (!SafeSave::write(path, sheet, &why)) {
        qWarning().noquote() << "statistics export: could not write" << path << why;
        return false;
    }
    // After sync, a file whose size differs from the sheet's counts as a failed export.
    PanelProcess::shell(QStringLiteral("sync"));
    if (QFileInfo(path).size() != sheet.size()) {
        qWarning().noquote() << "statistics export:" << path << "is not whole on the disk";
        return false;
    }
    qInfo().noquote() << "statistics exported to" << path;
    return true;
}

void StatisticsWidget::SlotExportData()
{
    // The page stays hidden while the dialogs run; declining the first question shows it again.
    hide();
    gpChooseBox->setText(PanelStyle::message(Msg::WhetherToExportData));
    if (gpChooseBox->exec() != 1) {
        show();
        return;
    }
    QString mountPoint = FindAU();
    // An empty path means no stick was found: the user can insert one and try again, or decline
    // and leave the page hidden.
    while (mountPoint.isEmpty()) {
        gpChooseBox->setText(PanelStyle::message(Msg::ThereIsNotUDiskWhetherTo));
        if (gpChooseBox->exec() != 1)
            return;
        mountPoint = FindAU();
    }
    const QString stamp = PanelClock::now().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
    const bool written = writeExport(mountPoint, stamp);
    // Unmounted whether or not the write succeeded.
    PanelProcess::shell(QStringLiteral("umount %1").arg(mountPoint));
    gpWarnBox->setText(written ? PanelStyle::message(Msg::SuccessfullyExportTheData) : exportFailedText());
    gpWarnBox->exec();
    show();
}
