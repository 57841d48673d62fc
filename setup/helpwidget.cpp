/*
 * Shows help pictures whose files are read in the constructor but decoded later. startDecoding
 * hands the bytes to a pool thread, and pageList, the one way to reach the pages, waits for that
 * result on first use and then drops the future. The paging slots and showEvent keep the shared
 * global gHelpC in range through keepPageInRange. paintEvent turns only the page at gHelpC into a
 * cached pixmap, which hideEvent releases.
 */
#include "helpwidget.h"

#include "colorbutton.h"
#include "main.h"
#include "panelstyle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QtConcurrent>
#include <algorithm>

using PanelStyle::message;

HelpWidget::HelpWidget(QWidget* parent) : QWidget(parent)
{
    setGeometry(0, 0, PanelStyle::showWidth(), PanelStyle::showHeight());
    // The files are read now; decoding each once to tell pictures from other
    // files takes a few hundred ms of CPU, so it is done on the pool once the
    // start has prepared the views' judging (startDecoding), and the first
    // use waits for it.
    files = pageFiles(folderFor(gLan));
    // Marking the pages as pending makes the first pageList call start the decoding itself when
    // startDecoding was never called.
    pagesPending = true;
    btnLast = new ColorButton(message(Msg::PreStep), this, 3);
    btnNext = new ColorButton(message(Msg::NextStep), this, 3);
    btnAlarm = new ColorButton(message(Msg::Alarm), this, 3);
    btnReturn = new ColorButton(message(Msg::Return), this, 3);
    btnLast->setGeometry(10, 5, 150, 60);
    btnNext->setGeometry(165, 5, 150, 60);
    btnAlarm->setGeometry(320, 5, 150, 60);
    btnReturn->setGeometry(475, 5, 150, 60);
    connect(btnLast, &QPushButton::clicked, this, &HelpWidget::SlotLast);
    connect(btnNext, &QPushButton::clicked, this, &HelpWidget::SlotNext);
    connect(btnAlarm, &QPushButton::clicked, this, &HelpWidget::SlotAlarm);
    connect(btnReturn, &QPushButton::clicked, this, &HelpWidget::SlotReturn);
    hide();
}

QString HelpWidget::folderFor(int language)
{
    return language == 0 ? QStringLiteral("./help/") : QStringLiteral("./help-en/");
}

QVector<QByteArray> HelpWidget::loadPages(const QString& folder)
{
    return pictures(pageFiles(folder));
}

QVector<QByteArray> HelpWidget::pageFiles(const QString& folder)
{
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable | QDir::Hidden);
    for (const QFileInfo& f : entries) {
        if (f.fileName().endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) && f.isReadable())
            names << f.fileName();
    }
    // Plain character order, whatever the locale.
    std::sort(names.begin(), names.end());
    QVector<QByteArray> out;
    for (const QString& name : names) {
        QFile file(QDir(folder).filePath(name));
        // A file that fails to open here is left out, and the files after it each move up one
        // page.
        if (file.open(QIODevice::ReadOnly))
            out << file.readAll();
    }
    return out;
}

QVector<QByteArray> HelpWidget::pictures(const QVector<QByteArray>& files)
{
    QVector<QByteArray> out;
    for (const QByteArray& bytes : files) {
        // The limit counts accepted pictures, so files after the fiftieth picture are never
        // decoded.
        if (out.size() >= kMaxPages)
            break;
        // Read once as a picture, so that only pages that show are counted.
        if (!QImage::fromData(bytes).isNull())
            out << bytes;
    }
    return out;
}

void HelpWidget::keepPageInRange()
{
    if (pageList().isEmpty())
        gHelpC = 0;
    else
        gHelpC = qBound(0, gHelpC, pageList().size() - 1);
}

void HelpWidget::SlotReturn()
{
    hide();
}

void HelpWidget::SlotNext()
{
    if (!pageList().isEmpty()) {
        keepPageInRange();
        // This wraps forward: with 3 pages, page 2 goes to (2 + 1) % 3 = 0.
        gHelpC = (gHelpC + 1) % pageList().size();
    }
    update();
}

void HelpWidget::SlotLast()
{
    if (!pageList().isEmpty()) {
        keepPageInRange();
        // This wraps backward: from page 0 of 3 pages it goes to page 2.
        gHelpC = gHelpC - 1 < 0 ? pageList().size() - 1 : gHelpC - 1;
    }
    update();
}

void HelpWidget::SlotAlarm()
{
    gHelpC = kAlarmPage;
    // With 4 pages, the clamp turns page 6 into page 3, the last one.
    keepPageInRange();
    update();
}

void HelpWidget::showEvent(QShowEvent* e)
{
    // The region editor asks for the alarm page by setting gHelpC itself.
    keepPageInRange();
    QWidget::showEvent(e);
}

void HelpWidget::hideEvent(QHideEvent* e)
{
    // Dropping the pixmap and resetting shownIndex makes the next paint decode its page again,
    // even when gHelpC has not changed.
    shownPicture = QPixmap();
    shownIndex = -1;
    QWidget::hideEvent(e);
}

void HelpWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (pageList().isEmpty()) {
        p.fillRect(rect(), Qt::white);
    } else if (gHelpC >= 0 && gHelpC < pageList().size()) {
        if (shownIndex != gHelpC) {
            shownPicture = QPixmap(); // one page held at a time
            shownPicture.loadFromData(pageList()[gHelpC]);
            shownIndex = gHelpC;
        }
        p.drawPixmap(0, 0, shownPicture);
    }
    // The grey band is drawn last, over the page, behind the four buttons, which span x 10 to 625
    // and y 5 to 65.
    p.fillRect(QRect(0, 0, 630, 70), Qt::gray);
}

HelpWidget::~HelpWidget()
{
    // Once pageList has taken the result, loading is a default future, and this wait returns at
    // once.
    loading.waitForFinished();
}

void HelpWidget::startDecoding() const
{
    if (!pagesPending || decoding)
        return;
    // QtConcurrent::run keeps its own copy of the arguments, so emptying files afterwards does not
    // disturb the running decoding.
    loading = QtConcurrent::run(&HelpWidget::pictures, files);
    files = QVector<QByteArray>();
    decoding = true;
}

const QVector<QByteArray>& HelpWidget::pageList() const
{
    if (pagesPending) {
        startDecoding();
        // result() blocks until the pool thread finishes, so the first paint or paging call may
        // wait for the decoding.
        pages = loading.result();
        loading = QFuture<QVector<QByteArray>>();
        pagesPending = false;
    }
    return pages;
}
