/*
 * Builds a hidden, fixed-size panel from the configuration file's rows when it is constructed, and
 * refreshes only the count cell each time it is shown. The constructor calls loadConfiguration
 * once, lays each row into a two-column grid and keeps the count cell for showEvent. Confirm hands
 * control back to the sibling parameter screen.
 */
#include "hardwareconfigurationwidget.h"

#include "colorbutton.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "panelstyle.h"
#include "wizardparawidget.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

HardwareConfigurationWidget::HardwareConfigurationWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    // This is a 1500 by 800 box centred on the display: its left edge is half the width less 750,
    // and its top edge is half the height less 400.
    setGeometry(PanelStyle::showWidth() / 2 - 750, PanelStyle::showHeight() / 2 - 400, 1500, 800);
    layout = new QGridLayout(this);
    layout->setContentsMargins(50, 50, 50, 50);
    layout->setSpacing(10);
    QList<QPair<QString, QString>> rows;
    loadConfiguration(rows);
    int row = 0;
    for (const auto& r : rows) {
        // The colour is chosen for the whole row, so a heading's name and its empty value cell are
        // both cyan.
        const QColor colour = r.second.isEmpty() ? Qt::cyan : Qt::yellow;
        auto label = [&](const QString& text) {
            auto* l = new QLabel(text, this);
            l->setFont(PanelStyle::font(30));
            PanelStyle::setTextColour(l, colour);
            return l;
        };
        layout->addWidget(label(r.first), row, 0);
        // The name is compared after loadConfiguration has turned "_" into spaces, so only a name
        // field that reads exactly "Count" matches.
        if (r.first == QLatin1String("Count")) {
            // The last "Count" row shows the number; earlier ones stay empty.
            labelCount = label(QString());
            layout->addWidget(labelCount, row, 1);
        } else {
            layout->addWidget(label(r.second), row, 1);
        }
        ++row;
    }
    btnConfirm = new ColorButton(PanelStyle::message(Msg::Confirm), this, 3);
    btnConfirm->setFixedSize(150, 50);
    layout->addWidget(btnConfirm, row, 0, 1, 2, Qt::AlignHCenter | Qt::AlignBottom);
    connect(btnConfirm, &QPushButton::clicked, this, &HardwareConfigurationWidget::slotConfirm);
    hide();
}

void HardwareConfigurationWidget::loadConfiguration(QList<QPair<QString, QString>>& rows, const QString& file)
{
    rows.clear();
    QFile f(file);
    // An unreadable file leaves rows empty, and the screen then holds only the Confirm button.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(f.readAll());
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split('\t');
        // value() gives an empty string for a missing field, so a line without a tab becomes a
        // heading with no value.
        QString name = fields.value(0);
        QString value = fields.value(1);
        rows.append({name.replace('_', ' '), value.replace('_', ' ')});
    }
}

void HardwareConfigurationWidget::slotConfirm()
{
    hide();
    // Only a WizardParaWidget that is a direct child of this widget's parent is shown again;
    // without a parent or such a child, the screen just hides.
    if (QWidget* p = parentWidget())
        if (auto* screen = p->findChild<WizardParaWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            screen->show();
            screen->raise();
        }
}

void HardwareConfigurationWidget::showEvent(QShowEvent* e)
{
    if (labelCount) {
        // Without a main window the camera type is not asked, and numCamera is shown.
        const bool simulated = gpWin && gpWin->cameraTypeId(0) == QLatin1String("simulateCamera_IID");
        labelCount->setText(QString::number(simulated ? 0 : numCamera));
    }
    QWidget::showEvent(e);
}

void HardwareConfigurationWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PanelStyle::drawBackground(p, rect());
}
