/*
 * Builds a one-row editor of a title, a date field and a time field. It reads them back as one
 * local QDateTime and applies that value to the system and hardware clocks through external
 * commands. ShowDateTime fills the editors from the clock, dateTime() joins what they hold, and
 * setSysDateTime formats that value and runs the commands.
 */
#include "editdatetime.h"

#include "panelstyle.h"
#include "process.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QTimeEdit>

// .arg fills %1 before %2, so 60 sets both arrow sizes and the type prefixes both rules:
// arrowSheet("QDateEdit") gives QDateEdit::up-button and QDateEdit::down-button, each 60 px
// square, with the up arrow on the right and the down arrow on the left.
static QString arrowSheet(const char* type)
{
    return QString("%2::up-button{subcontrol-origin:border;subcontrol-position:right;image: url(./images/right.png);"
                   "width: %1px;height: %1px;}"
                   "%2::down-button {subcontrol-origin:border;subcontrol-position:left;image: url(./images/left.png);"
                   "width: %1px;height: %1px;}")
        .arg(60)
        .arg(QLatin1String(type));
}

EditDateTime::EditDateTime(const QString& title, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(80);
    setFont(PanelStyle::font(30, QStringLiteral("wenquanyi")));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // With a fixed-size constraint the layout sizes the widget to its three cells.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PanelStyle::setTextColour(m_title, Qt::yellow);

    m_date = new QDateEdit(this);
    m_date->setDisplayFormat("yyyy-MM-dd");
    m_date->setFixedSize(330, 60);
    m_date->setAlignment(Qt::AlignCenter);
    m_date->setStyleSheet(arrowSheet("QDateEdit"));

    m_time = new QTimeEdit(this);
    m_time->setDisplayFormat("HH:mm:ss");
    m_time->setFixedSize(330, 60);
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setStyleSheet(arrowSheet("QTimeEdit"));

    grid->addWidget(m_title, 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(m_time, 0, 2);
}

void EditDateTime::ShowDateTime()
{
    // One reading serves both editors, so the date and the time cannot fall on either side of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setDate(now.date());
    m_time->setTime(now.time());
}

QDateTime EditDateTime::dateTime() const
{
    return QDateTime(m_date->date(), m_time->time());
}

void EditDateTime::setSysDateTime()
{
    const QString stamp = dateTime().toString("yyyy-MM-dd hh:mm:ss");
    // The system clock is set first because hwclock --systohc copies the system time into the
    // hardware clock.
    PanelProcess::run("date", {"-s", stamp}, 3000);
    PanelProcess::run("hwclock", {"--systohc"}, 3000);
}
