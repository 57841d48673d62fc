#include "mojuwizard.h"

#include "controlport.h"
#include "main.h"

#include <QApplication>
#include <QScreen>

MoJuWizard::MoJuWizard(QWidget* parent) : MoJuWizardBase(parent)
{
    gpWin = this;
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    gShowW = g.right() - g.left() + 1;
    gShowH = g.bottom() - g.top() + 1;
    gpControlIO = new ControlPort();
    gisRunWTD = true;
}
