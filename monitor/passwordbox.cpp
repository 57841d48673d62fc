#include "passwordbox.h"

#include "colorbutton.h"
#include "edit.h"
#include "main.h"
#include "mojuwizard.h"
#include "panelstyle.h"
#include "wizardpara.h"

#include <QDateTime>
#include <QLineEdit>

PasswordBox::PasswordBox(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(500, 220);
    field = new Edit(5, this, 1);
    field->setEchoMode(QLineEdit::Password);
    field->setGeometry(40, 40, 420, 60);
    auto* ok = new ColorButton(PanelStyle::message(121), this, 3);
    auto* cancel = new ColorButton(PanelStyle::message(124), this, 3);
    ok->setGeometry(40, 130, 200, 60);
    cancel->setGeometry(260, 130, 200, 60);
    connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
    connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
    move(PanelStyle::centred(width(), height()));
}

int PasswordBox::levelOf(const QString& code)
{
    const QString admin = QStringLiteral("6073");
    if (code == admin || code == admin + QDateTime::currentDateTime().toString(QStringLiteral("MMddhh")))
        return 2;
    if (gpWPara && !code.isEmpty() && code == gpWPara->passwordText())
        return 1;
    return 0;
}

void PasswordBox::accept()
{
    auto* w = static_cast<MoJuWizard*>(gpWin);
    const int level = levelOf(field->text());
    field->clear();
    granted = level;
    if (w && level > 0 && !grantOnly)
        w->accessLevel = level;
    if (level > 0)
        QDialog::accept();
    else
        QDialog::reject();
}
