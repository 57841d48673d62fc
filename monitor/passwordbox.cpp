/*
 * Login dialog: accept turns the typed text into a level through levelFor and passes it to the
 * virtual grant. On a level above 0 the box closes; otherwise wrongState makes SlotTextChanged
 * show the rejection. showEvent resets the field, and hideEvent releases the shared keypad.
 */
#include "passwordbox.h"

#include "boxpainting.h"
#include "colorbutton.h"
#include "edit.h"
#include "keypadtarget.h"
#include "main.h"
#include "numberinput.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "wizardpara.h"

#include <QMouseEvent>
#include <QPainter>

// Defaults to the current local time; a different function can be set here to fix the hour the
// dated code is built from.
QDateTime (*PasswordBox::clock)() = &QDateTime::currentDateTime;

namespace {
constexpr int kWidth = 750;
constexpr int kHeight = 370;
bool japanese()
{
    return gLan == 3;
}
} // namespace

PasswordBox::PasswordBox(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setGeometry(QRect(PanelStyle::centred(kWidth, kHeight), QSize(kWidth, kHeight)));

    passwordEdit = new Edit(5, this, 1);
    // The field is wider when the Japanese table (gLan 3) is in use.
    passwordEdit->setGeometry(245, 70, japanese() ? 420 : 350, 50);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setFont(PanelStyle::font(27));
    connect(passwordEdit, &QLineEdit::textChanged, this, &PasswordBox::SlotTextChanged);

    confirmButton = new ColorButton(PanelStyle::message(Msg::Confirm), this, 3);
    confirmButton->setGeometry(100, 220, 220, 100);
    connect(confirmButton, &QPushButton::clicked, this, &PasswordBox::accept);
    cancelButton = new ColorButton(PanelStyle::message(Msg::Cancel), this, 3);
    cancelButton->setGeometry(430, 220, 220, 100);
    connect(cancelButton, &QPushButton::clicked, this, &PasswordBox::reject);
}

QString PasswordBox::datedCode(const QDateTime& now)
{
    // Qt's "hh" is the 24-hour hour, so at 14:20 on 7 March the code is followed by "030714".
    return QString(kAdminCode) + now.toString("MMddhh");
}

int PasswordBox::levelFor(const QString& entry, bool dated)
{
    // The administrator code is tested first, so an operator password equal to it still grants
    // level 2.
    if (entry == (dated ? datedCode(clock()) : QString(kAdminCode)))
        return AccessLevel::Administrator;
    const QString operatorPassword = gpWPara ? gpWPara->passwordText() : QString();
    if (entry == operatorPassword)
        return AccessLevel::Operator;
    return AccessLevel::None;
}

bool PasswordBox::datedAdmin() const
{
    return gpWPara && gpWPara->isPswUsed;
}

void PasswordBox::grant(int level)
{
    // qobject_cast gives null when gpWin is not a PanelWindow; then no level is set.
    if (auto* w = qobject_cast<PanelWindow*>(gpWin))
        w->accessLevel = level;
}

void PasswordBox::accept()
{
    const int level = levelFor(passwordEdit->text(), datedAdmin());
    // grant also runs on a rejection, so a wrong entry drops the held level to 0.
    grant(level);
    if (level > 0) {
        wrongState = 0;
        QDialog::accept();
        return;
    }
    wrongState = 2;
    // Clearing an empty field emits no textChanged, so the rejection message is shown by calling
    // the slot directly.
    if (passwordEdit->text().isEmpty())
        SlotTextChanged(QString());
    else
        passwordEdit->clear();
}

void PasswordBox::SlotTextChanged(const QString& text)
{
    // Any edit drops a multi-line note painted from an earlier rejection.
    if (!wrongNote.isEmpty()) {
        wrongNote.clear();
        update();
    }
    if (!text.isEmpty()) {
        passwordEdit->setPlaceholderText(QString());
        return;
    }
    if (wrongState == 2) {
        const QString wrong = PanelStyle::message(Msg::ThePasswordIsWrong);
        // The placeholder shows one line, so a multi-line message is painted under the field by
        // paintEvent instead.
        if (wrong.contains('\n')) {
            passwordEdit->setPlaceholderText(QString());
            wrongNote = wrong;
            update();
        } else {
            passwordEdit->setPlaceholderText(wrong);
        }
        // Reset here, so the next time the field is emptied it shows the ordinary prompt again.
        wrongState = 0;
    } else {
        passwordEdit->setPlaceholderText(PanelStyle::message(Msg::Password));
    }
}

void PasswordBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PanelStyle::drawBackground(p, rect());
    p.setPen(Qt::yellow);
    p.setFont(PanelStyle::font(40));
    // The caption ends a clear gap before its field.
    const QRect caption = japanese() ? QRect(QPoint(25, 75), QPoint(224, 114)) : QRect(QPoint(95, 75), QPoint(294, 114));
    p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, PanelStyle::message(Msg::PWD));
    if (!wrongNote.isEmpty()) {
        p.setFont(PanelStyle::font(27));
        QString note = wrongNote;
        // Carriage returns are removed so that a message stored with CRLF breaks lines cleanly.
        note.remove('\r');
        p.drawText(QRect(25, 125, kWidth - 50, 90), Qt::AlignCenter, note);
    }
    BoxPainting::frame(p, this);
}

void PasswordBox::showEvent(QShowEvent* e)
{
    move(PanelStyle::centred(kWidth, kHeight));
    // Signals are blocked so this clear does not run SlotTextChanged with a leftover wrongState;
    // the prompt is set directly below.
    passwordEdit->blockSignals(true);
    passwordEdit->clear();
    passwordEdit->blockSignals(false);
    passwordEdit->setPlaceholderText(PanelStyle::message(Msg::Password));
    wrongNote.clear();
    QDialog::showEvent(e);
}

void PasswordBox::hideEvent(QHideEvent* e)
{
    // Focus and the keypad target are released, so the shared keypad stops typing into a hidden
    // field.
    if (Edit* target = KeypadTarget::get()) {
        target->clearFocus();
        KeypadTarget::set(nullptr);
    }
    if (gpNumPad)
        gpNumPad->HideUpdate();
    QDialog::hideEvent(e);
}

void PasswordBox::mouseReleaseEvent(QMouseEvent* e)
{
    // A touch beside the controls closes the keypad; on the login box that
    // also submits what was typed.
    if (gpNumPad)
        gpNumPad->HideUpdate();
    QDialog::mouseReleaseEvent(e);
}

PasswordDialog::PasswordDialog(QWidget* parent) : PasswordBox(parent)
{
}

void PasswordDialog::showEvent(QShowEvent* e)
{
    // Zeroed on each show, so a caller that reads it after the dialog closes without an accepted
    // entry sees 0.
    grantedLevel = 0;
    PasswordBox::showEvent(e);
}
