/*
 * Builds the package browser in its constructor. It reads the server listing, which fills dirNames
 * and packageSets, then makes one hidden button group per package set and one pair of paging
 * buttons per heading, and shows page 0 of each column. Columns are a third of the dialog wide and
 * hold seven buttons per page; vhide and show run around each page change so that only the current
 * page is visible. A package press runs a modal confirm, progress and result sequence around
 * downloadPackage, with the other buttons disabled.
 */
#include "versiondownloaddialog.h"

#include "ccomp_dialogframe.h"
#include "colorbutton.h"
#include "main.h"
#include "v_selectbox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTransform>

namespace {

constexpr int kPerPage = 7;

QFont titleFont()
{
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(32);
    return font;
}

} // namespace

VersionDownloadDialog::VersionDownloadDialog(QWidget* parent) : QDialog(parent)
{
    networkOk = true;
    // A window of its own even with the main window as parent: without
    // Qt::Dialog it would be laid into the main window as a child, and exec()
    // would neither block the screen around it nor be sure to show above it.
    // Set before the walk shows it: new flags would hide it again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    CComp_DialogFrame::setDefaultWgt(this, QString());
    placeDialog();
    const int W = width();
    const int H = height();

    // There before the walk, so that the operator can leave while it runs.
    exitButton = new ColorButton(QStringLiteral("退出"), this, 3);
    exitButton->setGeometry(W - 155, 5, 150, 50);
    connect(exitButton, &QPushButton::clicked, this, &VersionDownloadDialog::acceptDialog);

    // Without a server nothing is walked, so packageSets and dirNames stay empty and the dialog
    // has no columns; a false networkOk tells the opener not to run it.
    if (serverAddress().isEmpty()) {
        qWarning("update listing not read: no update server is set (%s)", kServerFile);
        networkOk = false;
    } else {
        walk();
    }

    headings = dirNames;

    for (int k = 0; k < packageSets.size(); ++k) {
        auto* group = new QButtonGroup(this);
        const QStringList& names = packageSets[k].names;
        for (int i = 0; i < names.size(); ++i) {
            auto* button = new ColorButton(names[i], this, 3);
            button->hide();
            // A button's id is its index in the set's names, which show and vhide use to pick out
            // one page's buttons.
            group->addButton(button, i);
        }
        connect(group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
                &VersionDownloadDialog::packagePressed);
        packageGroups << group;
        // Rounds up: 15 names give 3 pages, and 7 names give 1.
        pageCounts << (names.size() + kPerPage - 1) / kPerPage;
        currentPages << 0;
        show(k);
    }

    lastPageButtons = new QButtonGroup(this);
    nextPageButtons = new QButtonGroup(this);
    for (int i = 0; i < headings.size(); ++i) {
        auto* last = new QPushButton(QStringLiteral("上一页"), this);
        auto* next = new QPushButton(QStringLiteral("下一页"), this);
        for (QPushButton* b : {last, next})
            b->setStyleSheet(QStringLiteral("background:transprent;"));
        // For a width of 1280 each column is 426 wide; column 0's previous button starts at 56 and
        // its next button at 270.
        last->setGeometry(W / 12 + i * (W / 3) - 50, H - 100, 100, 50);
        next->setGeometry(W / 4 + i * (W / 3) - 50, H - 100, 100, 50);
        lastPageButtons->addButton(last, i);
        nextPageButtons->addButton(next, i);
    }
    // The slots receive the heading index as the column. Headings can outnumber package sets, so
    // each slot checks the column against packageGroups.
    connect(lastPageButtons, &QButtonGroup::idClicked, this, &VersionDownloadDialog::slotToLastPage);
    connect(nextPageButtons, &QButtonGroup::idClicked, this, &VersionDownloadDialog::slotToNextPage);
}

void VersionDownloadDialog::placeDialog()
{
    const QSize size = gShowW < 1025 ? QSize(700, 500) : QSize(1280, 960);
    setGeometry(gShowW / 2 - size.width() / 2, gShowH / 2 - size.height() / 2, size.width(), size.height());
}

void VersionDownloadDialog::show(int column)
{
    if (column < 0 || column >= packageGroups.size())
        return;
    const int W = width();
    const QList<QAbstractButton*> buttons = packageGroups[column]->buttons();
    const int first = currentPages[column] * kPerPage;
    const int end = qMin(buttons.size(), first + kPerPage);
    for (int id = first; id < end; ++id) {
        QAbstractButton* b = packageGroups[column]->button(id);
        // Each button is centred in its column, 200 wide, one row every 80 pixels from y 180 by
        // its position on the page.
        b->setGeometry(W / 6 + column * (W / 3) - 100, 180 + 80 * (id - first), 200, 50);
        b->setVisible(true);
    }
}

void VersionDownloadDialog::vhide(int column)
{
    if (column < 0 || column >= packageGroups.size())
        return;
    const int count = packageGroups[column]->buttons().size();
    const int first = currentPages[column] * kPerPage;
    for (int id = first; id < qMin(count, first + kPerPage); ++id)
        packageGroups[column]->button(id)->setVisible(false);
}

void VersionDownloadDialog::setEnable(bool enable)
{
    for (QButtonGroup* group : packageGroups)
        for (QAbstractButton* b : group->buttons())
            b->setEnabled(enable);
}

void VersionDownloadDialog::slotToLastPage(int column)
{
    if (column < 0 || column >= packageGroups.size())
        return;
    vhide(column);
    // On page 0 the index stays at 0 and the same page is shown again.
    if (currentPages[column] != 0)
        --currentPages[column];
    show(column);
}

void VersionDownloadDialog::slotToNextPage(int column)
{
    if (column < 0 || column >= packageGroups.size())
        return;
    vhide(column);
    // On the last page the index stays, so pressing next there just redraws that page.
    if (pageCounts[column] != currentPages[column] + 1)
        ++currentPages[column];
    show(column);
}

void VersionDownloadDialog::acceptDialog()
{
    accept();
}

void VersionDownloadDialog::packagePressed(QAbstractButton* button)
{
    // Everything that could start another download or close the dialog is disabled while the boxes
    // below run.
    exitButton->setEnabled(false);
    setEnable(false);
    // 375 and 185 are half of the large box's 750 by 370, which places a large box at the dialog's
    // centre.
    const int x = width() / 2 - 375;
    const int y = height() / 2 - 185;
    v_SelectBox ask(x, y, this, 2);
    ask.setText(QStringLiteral("是否开始下载该版本?"));
    if (ask.exec() == QDialog::Accepted) {
        v_SelectBox busy(x, y, this, 0);
        busy.setText(QStringLiteral("下载中..."));
        // The qualified show displays the busy box without a modal loop, so downloadPackage runs
        // right after it appears.
        busy.QDialog::show();
        const bool ok = downloadPackage(button->text());
        v_SelectBox result(x, y, this, 1);
        busy.close();
        result.setText(ok ? QStringLiteral("下载成功\n重启后自动更新") : QStringLiteral("下载失败"));
        result.exec();
    }
    // Whatever closed the result box, the dialog stays usable (an Esc from
    // a keyboard would otherwise leave its exit disabled for good).
    setEnable(true);
    exitButton->setEnabled(true);
}

void VersionDownloadDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
    if (gpPixmapTitle)
        p.drawPixmap(QRect(0, 0, W, 60), *gpPixmapTitle);
    p.setFont(titleFont());
    p.setPen(QColor(0, 255, 255));
    p.drawText(QRect(0, 0, W, 60), Qt::AlignCenter, QStringLiteral("版本库"));
    // The line pixmap is turned upright and drawn only between columns, one fewer time than there
    // are headings.
    if (gpPixmapLine && !gpPixmapLine->isNull()) {
        const QPixmap line = gpPixmapLine->transformed(QTransform().rotate(90));
        for (int i = 1; i < headings.size(); ++i)
            p.drawPixmap(QRect(i * (W / 3), 170, 10, H - 260), line);
    }
    p.setPen(QColor(255, 255, 0));
    for (int i = 0; i < headings.size(); ++i)
        p.drawText(QRect(W / 6 + i * (W / 3) - 100, 100, 200, 50), Qt::AlignCenter, headings[i]);
    // The notice sits just above the paging buttons, which are at H - 100.
    if (!m_walkStopped.isEmpty())
        p.drawText(QRect(0, H - 160, W, 50), Qt::AlignCenter, QStringLiteral("版本列表未读完，仅显示部分版本"));
}
