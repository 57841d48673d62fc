/*
 * Shows an eight-column grid where the operator picks, for each of the eight inputs and outputs, a
 * function from a fixed list of names, and passes the choices to the IO page and the working
 * parameter copy. The constructor finds the parameter screen among the parent's direct children
 * and takes its IO page. init loads the IO page's values into the combos. accept writes the
 * choices back, hides this widget and brings the parameter screen forward. With no parameter
 * screen, init shows function 0 everywhere and accept only updates gpWParaBak.
 */
#include "customionamewidget.h"

#include "colorbutton.h"
#include "combobox.h"
#include "ionames.h"
#include "iowidget.h"
#include "main.h"
#include "panelstyle.h"
#include "wizardpara.h"
#include "wizardparawidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

CustomIONameWidget::CustomIONameWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
    if (parent) {
        screen = parent->findChild<WizardParaWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ioWidget = screen ? screen->ioWidget : nullptr;
    }
    // Each name table holds four languages per entry (index entry * 4 + language). A gLan outside
    // 0..3 falls back to language 1, so a bad setting still picks a row inside each entry.
    const int lan = gLan >= 0 && gLan < 4 ? gLan : 1;
    layout = new QGridLayout(this);
    layout->setSpacing(10);
    auto label = [this](const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setFixedSize(180, 60);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(PanelStyle::font(30));
        PanelStyle::setTextColour(l, Qt::yellow);
        return l;
    };
    auto combo = [this](const char* const* names, int count, int language) {
        auto* c = new ComboBox(this);
        c->setFixedSize(180, 60);
        c->setFont(PanelStyle::font(30));
        for (int f = 0; f < count; ++f)
            c->addItem(QString::fromUtf8(names[f * 4 + language]));
        return c;
    };
    // Column i holds input i's caption and combo in rows 0 and 1 and output i's in rows 2 and 3.
    // Confirm sits under the last column, in row 4.
    for (int i = 0; i < 8; ++i) {
        labelIn[i] = label(gCustomInputName[i * 4 + lan]);
        comboIn[i] = combo(gInName, kInNameCount, lan);
        labelOut[i] = label(gCustomOutputName[i * 4 + lan]);
        comboOut[i] = combo(gOutName, kOutNameCount, lan);
        layout->addWidget(labelIn[i], 0, i);
        layout->addWidget(comboIn[i], 1, i);
        layout->addWidget(labelOut[i], 2, i);
        layout->addWidget(comboOut[i], 3, i);
    }
    btnConfirm = new ColorButton(PanelStyle::message(121), this, 3);
    btnConfirm->setFixedSize(180, 70);
    layout->addWidget(btnConfirm, 4, 7);
    connect(btnConfirm, &QPushButton::clicked, this, &CustomIONameWidget::accept);
    adjustSize();
    // Fixing the widget to its hint gives showEvent a stable size to centre on the parent.
    setFixedSize(sizeHint());
}

void CustomIONameWidget::init()
{
    for (int i = 0; i < 8; ++i) {
        const int in = ioWidget ? ioWidget->inFunction[i] : 0;
        const int out = ioWidget ? ioWidget->outFunction[i] : 0;
        comboIn[i]->setCurrentIndex(in >= 0 && in < kInNameCount ? in : 0);
        comboOut[i]->setCurrentIndex(out >= 0 && out < kOutNameCount ? out : 0);
    }
}

void CustomIONameWidget::accept()
{
    for (int i = 0; i < 8; ++i) {
        // A combo with no current item reports -1, which is stored as function 0.
        const int in = qMax(0, comboIn[i]->currentIndex());
        const int out = qMax(0, comboOut[i]->currentIndex());
        if (ioWidget) {
            ioWidget->inFunction[i] = in;
            ioWidget->outFunction[i] = out;
        }
        if (gpWParaBak) {
            gpWParaBak->ioFunction[i] = in;
            // Outputs follow the eight inputs, so output 3 goes to ioFunction[11].
            gpWParaBak->ioFunction[8 + i] = out;
        }
    }
    hide();
    if (ioWidget)
        ioWidget->ResetIOName();
    if (screen) {
        screen->show();
        screen->raise();
    }
}

void CustomIONameWidget::showEvent(QShowEvent* e)
{
    if (const QWidget* p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
    QWidget::showEvent(e);
}

void CustomIONameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PanelStyle::drawBackground(p, rect());
}
