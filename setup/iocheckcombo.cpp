/*
 * Builds one stage's row of I/O controls on an IOWidget page: a trigger-input combo, up to kBoxes
 * output check boxes and a cut-mode combo. The choices are written straight into the page's
 * outStage and cutMode entries for stage detect. Combo index i always stands for input trigStart +
 * i. SetIONum and updateTriginCombo refill the list with its signals blocked and set trigIn
 * themselves.
 */
#include "iocheckcombo.h"

#include "checkbox.h"
#include "combobox.h"
#include "iowidget.h"
#include "panelstyle.h"

#include <QHBoxLayout>
#include <QLabel>

using PanelStyle::message;

IOCheckComBO::IOCheckComBO(IOWidget* p, const QString& title, int boxes) : QWidget(p), page(p)
{
    layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (!title.isEmpty()) {
        titleLabel = new QLabel(title, this);
        titleLabel->setFixedSize(150, 40);
        titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        titleLabel->setFont(PanelStyle::font(28));
        PanelStyle::setTextColour(titleLabel, Qt::yellow);
        layout->addWidget(titleLabel);
    }
    trigCombo = new ComboBox(this);
    trigCombo->setFont(PanelStyle::font(28));
    trigCombo->setItemHeight(40);
    trigCombo->setFixedSize(150, 40);
    layout->addWidget(trigCombo);
    // A negative count makes no boxes, and a count above kBoxes is cut to kBoxes; only the first n
    // slots of check get a box, which is why later loops test each slot before using it.
    const int n = qBound(0, boxes, kBoxes);
    for (int k = 0; k < n; ++k) {
        check[k] = new CheckBox(this, page->outputName(k));
        check[k]->setFixedSize(155, 40);
        layout->addWidget(check[k]);
        connect(check[k], &QCheckBox::stateChanged, this, [this, k](int state) { Slotclick(k, state); });
    }
    cutCombo = new ComboBox(this);
    cutCombo->setFont(PanelStyle::font(28));
    cutCombo->setItemHeight(40);
    // The cut mode is stored as the item's index: 0 for CutAll, 1 for CutSelf and 2 for NotCut.
    cutCombo->addItems({message(Msg::CutAll), message(Msg::CutSelf), message(Msg::NotCut)});
    cutCombo->setFixedSize(185, 40);
    layout->addWidget(cutCombo);
    layout->addStretch();
    connect(trigCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &IOCheckComBO::SlotChangeTrigin);
    connect(cutCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &IOCheckComBO::SlotChangeCutMode);
}

void IOCheckComBO::fillTrigger(int first, int last)
{
    trigCombo->clear();
    for (int j = first; j <= last; ++j)
        trigCombo->addItem(page->inputName(j));
}

void IOCheckComBO::SetIONum(int n, int first)
{
    {
        const QSignalBlocker quiet(trigCombo);
        fillTrigger(first, n - 1);
        trigStart = first;
        // When first is above n - 1, the second clamp wins and trigIn ends at first. For example,
        // with n = 4 and first = 1, a trigIn of 0 becomes 1 and the combo shows index 0, input 1,
        // out of inputs 1 to 3.
        if (trigIn > n - 1)
            trigIn = n - 1;
        // The trigger never comes before the previous stage's.
        if (trigIn < first)
            trigIn = first;
        // The blocker stops SlotChangeTrigin from running, so no changeTrigin is emitted here,
        // unlike in updateTriginCombo.
        trigCombo->setCurrentIndex(trigIn - trigStart);
    }
    for (int k = 0; k < kBoxes; ++k)
        if (check[k])
            check[k]->setVisible(k < n);
}

void IOCheckComBO::updateTriginCombo(int first)
{
    {
        const QSignalBlocker quiet(trigCombo);
        fillTrigger(first, page->detectNum - 1);
        trigStart = first;
        if (trigIn < first) {
            trigIn = first;
            trigCombo->setCurrentIndex(0);
        } else {
            trigCombo->setCurrentIndex(trigIn - first);
        }
    }
    // This is emitted by hand because the blocker held back the combo's own signal, so listeners
    // hear the possibly raised trigIn exactly once.
    emit changeTrigin(detect, trigIn);
}

void IOCheckComBO::resetName()
{
    // Item i is renamed to input trigStart + i, the same offset that was used when the list was
    // filled.
    for (int i = 0; i < page->detectNum && i < trigCombo->count(); ++i)
        trigCombo->setItemText(i, page->inputName(trigStart + i));
    for (int k = 0; k < kBoxes; ++k)
        if (check[k])
            check[k]->setText(page->outputName(k));
}

void IOCheckComBO::setCheckdisable(int k, bool enable)
{
    CheckBox* b = box(k);
    if (!b)
        return;
    // The box is unchecked before setCheckable(false) because Qt ignores setChecked on a button
    // that is not checkable. The uncheck fires stateChanged, so Slotclick resets this output's
    // outStage to -1.
    if (!enable)
        b->setChecked(false);
    b->setCheckable(enable);
    PanelStyle::setTextColour(b, enable ? QColor(Qt::yellow) : QColor(Qt::gray));
}

bool IOCheckComBO::getCheckComboStatus(int k) const
{
    return box(k) && box(k)->isChecked();
}

void IOCheckComBO::setCheckComboStatus(int k, bool on)
{
    if (box(k))
        box(k)->setChecked(on);
}

bool IOCheckComBO::isCheckable(int k) const
{
    return box(k) && box(k)->isCheckable();
}

void IOCheckComBO::Slotclick(int k, int state)
{
    // Any state other than Checked, partly checked included, frees the output with -1.
    page->outStage[k] = state == Qt::Checked ? detect : -1;
    emit clickeCheckBox(detect, k, state);
}

void IOCheckComBO::SlotChangeTrigin(int index)
{
    // An index of -1 means no item is current, and trigIn is left as it is.
    if (index < 0)
        return;
    trigIn = trigStart + index;
    emit changeTrigin(detect, trigIn);
}

void IOCheckComBO::SlotChangeCutMode(int mode)
{
    if (mode >= 0)
        page->cutMode[detect] = mode;
}
