/*
 * Builds the shared on-screen character keyboard, which types into whichever field
 * KeypadTarget::get() returns. Keys 0 to 10 are the fixed digit row. Keys 11 to 36 take their
 * captions from one of three pages, which showPage swaps when the page or caps key is pressed and
 * resets to lower case at every opening. A character key appends its caption's one Latin-1
 * character, backspace drops the last character, and confirm hides the pad, repaints its parent
 * and calls the target's finishEntry.
 */
#include "numcharinput.h"

#include "colorbutton.h"
#include "edit.h"
#include "keypadtarget.h"
#include "padpainting.h"
#include "panelstyle.h"

#include <QButtonGroup>

NumCharInput* gpNumCharPad = nullptr;

namespace {

// One key row holds the id of its first key, that key's x and the row's y; each further key in the
// row steps 70 px right (a 65 px key plus a 5 px gap).
struct Row {
    int firstId;
    int firstX;
    int y;
};
const Row kRows[4] = {{0, 10, 10}, {11, 42, 80}, {21, 62, 150}, {30, 106, 220}};
constexpr int kKeyCount = 37;

// Captions of the keys 11 to 36 on each page; the digit row never changes.
const char* const kDigitRow = "1234567890_";
const char* const kPages[3] = {
    "qwertyuiop" "asdfghjkl" "zxcvbnm",
    "QWERTYUIOP" "ASDFGHJKL" "ZXCVBNM",
    "-=[]\\;',./" "@#$%^?*()" "`~!{}:\"",
};

// Finds the row of a key id by the first ids 0, 11, 21 and 30: id 25 passes 11 and 21 but not 30,
// so it is in row 2, at x 62 + 70 * 4 = 342.
int rowOf(int id)
{
    int r = 0;
    while (r < 3 && id >= kRows[r + 1].firstId)
        ++r;
    return r;
}

} // namespace

NumCharInput::NumCharInput(QWidget* parent) : QWidget(parent, Qt::CustomizeWindowHint)
{
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 785, 295);
    m_group = new QButtonGroup(this);
    for (int id = 0; id < kKeyCount; ++id) {
        const Row& row = kRows[rowOf(id)];
        const QString caption = id < 11 ? QString(QLatin1Char(kDigitRow[id])) : QString(QLatin1Char(kPages[Lower][id - 11]));
        auto* key = new ColorButton(caption, this, 3);
        key->setFocusPolicy(Qt::NoFocus);
        key->setGeometry(row.firstX + 70 * (id - row.firstId), row.y, 65, 65);
        m_group->addButton(key, id);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &NumCharInput::setContent);

    auto makeKey = [this](const QString& caption, int x, int y) {
        auto* key = new ColorButton(caption, this, 3);
        key->setFocusPolicy(Qt::NoFocus);
        key->setGeometry(x, y, 80, 65);
        return key;
    };
    m_pageKey = makeKey(PanelStyle::message(Msg::Symbol), 695, 150);
    connect(m_pageKey, &QPushButton::clicked, this, &NumCharInput::SlotChgChar_Punc);
    m_capsKey = makeKey(PanelStyle::message(Msg::Lower), 10, 220);
    connect(m_capsKey, &QPushButton::clicked, this, &NumCharInput::SlotCap);
    m_bs = makeKey(PanelStyle::message(Msg::BS), 605, 220);
    connect(m_bs, &QPushButton::clicked, this, &NumCharInput::eraseContent);
    m_confirm = makeKey(PanelStyle::message(Msg::Confirm), 695, 220);
    connect(m_confirm, &QPushButton::clicked, this, &NumCharInput::HideUpdate);
    hide();
}

// Clears the global only while it still points at this pad, so destroying some other instance
// leaves the current pad registered.
NumCharInput::~NumCharInput()
{
    if (gpNumCharPad == this)
        gpNumCharPad = nullptr;
}

ColorButton* NumCharInput::charKey(int id) const
{
    return static_cast<ColorButton*>(m_group->button(id));
}

void NumCharInput::showPage(Page page)
{
    m_page = page;
    const char* captions = kPages[page];
    for (int id = 11; id < kKeyCount; ++id)
        charKey(id)->setText(QString(QLatin1Char(captions[id - 11])));
    m_pageKey->setText(PanelStyle::message(page == Symbols ? Msg::Character : Msg::Symbol));
    m_capsKey->setText(PanelStyle::message(page == Upper ? Msg::Capital : Msg::Lower));
}

void NumCharInput::SlotChgChar_Punc()
{
    showPage(m_page == Symbols ? Lower : Symbols);
}

void NumCharInput::SlotCap()
{
    showPage(m_page == Upper ? Lower : Upper);
}

void NumCharInput::setContent(int id)
{
    Edit* target = KeypadTarget::get();
    QAbstractButton* key = m_group->button(id);
    if (!target || !key || key->text().isEmpty())
        return;
    const QString text = target->text() + QChar::fromLatin1(key->text().at(0).toLatin1());
    target->setText(text);
    target->setCursorPosition(text.size());
}

void NumCharInput::eraseContent()
{
    Edit* target = KeypadTarget::get();
    if (!target)
        return;
    QString text = target->text();
    // chop on an empty text leaves it empty.
    text.chop(1);
    target->setText(text);
    target->setCursorPosition(qMax(0, text.size() - 1));
}

void NumCharInput::HideUpdate()
{
    // Confirm on a hidden pad does nothing, so finishEntry is not called twice for one opening.
    if (!isVisible())
        return;
    hide();
    if (QWidget* p = parentWidget())
        p->update();
    if (Edit* target = KeypadTarget::get())
        target->finishEntry();
}

void NumCharInput::paintEvent(QPaintEvent* e)
{
    PadPainting::paint(this, e);
}

void NumCharInput::showEvent(QShowEvent* e)
{
    showPage(Lower);
    QWidget::showEvent(e);
}
