/*
 * Builds the hidden on-screen number pad: ten digit keys, a backspace key and a confirm key, plus
 * a range line shown below them on request. Keys never take focus, and every press acts on the
 * Edit that KeypadTarget::get returns at that moment. Confirm hides the pad and then either
 * accepts the visible password dialog through chkpassword or ends the target's entry. Showing the
 * pad for a password target shuffles the digit captions.
 */
#include "numberinput.h"

#include "colorbutton.h"
#include "edit.h"
#include "keypadtarget.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "padpainting.h"
#include "panelstyle.h"

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QRandomGenerator>
#include <algorithm>

NumberInput* gpNumPad = nullptr;
QDialog* gpPasswordBox = nullptr;

QVector<int> genRandomNumber()
{
    QVector<int> digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::shuffle(digits.begin(), digits.end(), *QRandomGenerator::global());
    return digits;
}

static QString standardCaption(int k)
{
    // Key id k shows k + 1, and id 9 shows 0.
    return QString::number((k + 1) % 10);
}

NumberInput::NumberInput(QWidget* parent) : QWidget(parent, Qt::CustomizeWindowHint)
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 427, 230);
    m_group = new QButtonGroup(this);
    for (int k = 0; k < 10; ++k) {
        auto* key = new ColorButton(standardCaption(k), this, 3);
        key->setFocusPolicy(Qt::NoFocus);
        // Four keys per row: ids 0-3 and 4-7 fill two rows, and ids 8 and 9 start the third, where
        // backspace and confirm take columns 2 and 3 at x 217 and 323.
        key->setGeometry(5 + 106 * (k % 4), 5 + 76 * (k / 4), 100, 70);
        m_group->addButton(key, k);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &NumberInput::setContent);
    m_bs = new ColorButton(PanelStyle::message(Msg::BS), this, 3);
    m_bs->setFocusPolicy(Qt::NoFocus);
    m_bs->setGeometry(217, 157, 100, 70);
    connect(m_bs, &QPushButton::clicked, this, &NumberInput::eraseContent);
    m_confirm = new ColorButton(PanelStyle::message(Msg::Confirm), this, 3);
    m_confirm->setFocusPolicy(Qt::NoFocus);
    m_confirm->setGeometry(323, 157, 100, 70);
    connect(m_confirm, &QPushButton::clicked, this, &NumberInput::HideUpdate);
    m_range = new QLabel(this);
    m_range->setGeometry(5, 230, 417, 35);
    m_range->setFont(PanelStyle::font(27));
    m_range->setAlignment(Qt::AlignCenter);
    m_range->hide();
    // Links only if the login dialog already exists; UniqueConnection lets a later call link it
    // without doubling the connection.
    connectLoginBox();
    hide();
}

NumberInput::~NumberInput()
{
    if (gpNumPad == this)
        gpNumPad = nullptr;
}

void NumberInput::connectLoginBox()
{
    if (gpPasswordBox)
        connect(this, &NumberInput::chkpassword, gpPasswordBox, &QDialog::accept, Qt::UniqueConnection);
}

void NumberInput::setRangeText(const QString& range)
{
    m_range->setText(range);
    m_range->setVisible(!range.isEmpty());
    // The extra 40 px uncover the range line at y 230.
    resize(427, range.isEmpty() ? 230 : 270);
}

QString NumberInput::rangeText() const
{
    return m_range->isVisible() ? m_range->text() : QString();
}

ColorButton* NumberInput::digitKey(int id) const
{
    return static_cast<ColorButton*>(m_group->button(id));
}

void NumberInput::setContent(int id)
{
    Edit* target = KeypadTarget::get();
    QAbstractButton* key = m_group->button(id);
    if (!target || !key)
        return;
    // The digit typed is the key's caption, so shuffled captions still type what they show; only
    // the first digit after eraseAll replaces the content.
    target->addValue(key->text(), m_replace);
    m_replace = false;
}

void NumberInput::eraseContent()
{
    if (Edit* target = KeypadTarget::get())
        target->deleteValue(m_replace);
}

void NumberInput::eraseAll()
{
    if (Edit* target = KeypadTarget::get()) {
        target->setText(QString());
        target->setCursorPosition(0);
    }
    m_replace = true;
}

void NumberInput::HideUpdate()
{
    if (isVisible()) {
        hide();
        if (gpWin)
            gpWin->update();
    }
    // With the password dialog up, confirm accepts it through chkpassword, and the target's entry
    // is not ended here.
    if (gpPasswordBox && gpPasswordBox->isVisible()) {
        emit chkpassword();
        return;
    }
    if (Edit* target = KeypadTarget::get()) {
        // A target without the keyboard focus (a slider's value box) gets no
        // focus-out: its entry ends here.
        target->finishEntry();
        target->clearFocus();
    }
}

void NumberInput::paintEvent(QPaintEvent* e)
{
    PadPainting::paint(this, e);
}

void NumberInput::showEvent(QShowEvent* e)
{
    const Edit* target = KeypadTarget::get();
    if (target && target->echoMode() == QLineEdit::Password) {
        // Password entry gets a new random key order each time the pad is shown; other targets get
        // the standard order back.
        const QVector<int> order = genRandomNumber();
        for (int k = 0; k < 10; ++k)
            digitKey(k)->setText(QString::number(order[k]));
    } else {
        for (int k = 0; k < 10; ++k)
            digitKey(k)->setText(standardCaption(k));
    }
    QWidget::showEvent(e);
}
