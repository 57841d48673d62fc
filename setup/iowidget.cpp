/*
 * Builds the IO assignment page and enforces its rules while the operator edits. The stage-count
 * combo decides how many rows and boxes are live. SlotChangeDetectNum refills each live row's
 * trigger combo and redraws the boxes from outStage. Every tick or untick runs exclude, which
 * greys out the boxes that would break the order rule. A trigger change in one row raises the
 * lowest trigger of the next row. The page's state lives in detectNum, outStage, cutMode and each
 * row's trigIn; accept copies it into gpWParaBak, and reset clears only the outputs.
 */
#include "iowidget.h"

#include "checkbox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "iocheckcombo.h"
#include "ionames.h"
#include "main.h"
#include "panelstyle.h"
#include "warnbox.h"
#include "wizardpara.h"
#include "wizardparawidget.h"

#include <QPainter>

using PanelStyle::message;

namespace {

// Column of the name tables for the current language; any gLan outside 0..3 falls back to column
// 1.
int language()
{
    return gLan >= 0 && gLan < 4 ? gLan : 1;
}

// Returns v when lo <= v <= hi and fallback otherwise, so stored values never reach an index
// unchecked; for example inRange(9, 2, 8, 2) gives 2.
int inRange(int v, int lo, int hi, int fallback)
{
    return v >= lo && v <= hi ? v : fallback;
}

} // namespace

IOWidget::IOWidget(WizardParaWidget* parent) : QWidget(parent), screen(parent)
{
    const QWidget* p = parentWidget();
    // Centres the 1800 x 950 page on its parent: a 1920 x 1080 parent gives x = 60, y = 65.
    setGeometry(p->width() / 2 - 900, p->height() / 2 - 475, 1800, 950);
    for (int i = 0; i < 8; ++i) {
        outStage[i] = -1;
        cutMode[i] = 0;
        // Inputs take their functions from ioFunction entries 0..7 and outputs from 8..15, each
        // clamped to its name table.
        inFunction[i] = gpWPara ? inRange(gpWPara->ioFunction[i], 0, kInNameCount - 1, 0) : 0;
        outFunction[i] = gpWPara ? inRange(gpWPara->ioFunction[8 + i], 0, kOutNameCount - 1, 0) : 0;
    }
    comboNum = new ComboBox(this);
    comboNum->setFont(PanelStyle::font(32));
    comboNum->setItemHeight(40);
    // Entry k stands for k + 2 stages, so index 6 selects 8.
    for (int k = 0; k < 7; ++k)
        comboNum->addItem(message(msgAt(Msg::Twice, k)));
    comboNum->setGeometry(40, 30, 150, 40);
    comboNum->setCurrentIndex(6);
    for (int i = 0; i < kRows; ++i) {
        rows[i] = new IOCheckComBO(this, QString(), 8);
        rows[i]->detect = i;
        rows[i]->setGeometry(30, 100 + 70 * i, 1740, 50);
        connect(rows[i], &IOCheckComBO::clickeCheckBox, this, &IOWidget::SlotClickCheckBox);
        connect(rows[i], &IOCheckComBO::changeTrigin, this, &IOWidget::SlotChangeTrigin);
    }
    btnReset = new ColorButton(message(Msg::Reset), this, 3);
    btnReset->setGeometry(1320, 855, 200, 75);
    btnConfirm = new ColorButton(message(Msg::Confirm), this, 3);
    btnConfirm->setGeometry(1550, 855, 200, 75);
    // Connected only after the combo was filled and set, so neither step runs SlotChangeDetectNum;
    // initIOWidget runs it once below.
    connect(comboNum, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &IOWidget::SlotChangeDetectNum);
    connect(btnReset, &QPushButton::clicked, this, &IOWidget::reset);
    connect(btnConfirm, &QPushButton::clicked, this, &IOWidget::accept);
    initIOWidget();
}

QString IOWidget::inputName(int j) const
{
    const int f = j >= 0 && j < 8 ? inRange(inFunction[j], 0, kInNameCount - 1, 0) : 0;
    // The table holds four entries per function, one per language: function 2 in column 1 reads
    // entry 9.
    return QString::fromUtf8(gInName[f * 4 + language()]);
}

QString IOWidget::outputName(int k) const
{
    const int f = k >= 0 && k < 8 ? inRange(outFunction[k], 0, kOutNameCount - 1, 0) : 0;
    return QString::fromUtf8(gOutName[f * 4 + language()]);
}

void IOWidget::initIOWidget()
{
    const WizardPara* p = gpWPara;
    // A stored count outside 2..8 becomes 2; every other stored value is clamped the same way, and
    // an out-of-range output becomes -1 (none).
    detectNum = p ? inRange(p->detectCount, 2, 8, 2) : 2;
    for (int i = 0; i < kRows; ++i) {
        outStage[i] = p ? inRange(p->ioOutStage[i], -1, 7, -1) : -1;
        cutMode[i] = p ? inRange(p->ioCutMode[i], 0, 2, 0) : 0;
        rows[i]->trigIn = p ? inRange(p->ioTrigIn[i], 0, 7, 0) : 0;
        const QSignalBlocker quiet(rows[i]->cutModeCombo());
        rows[i]->cutModeCombo()->setCurrentIndex(cutMode[i]);
    }
    {
        // The combo is set quietly and the slot is called directly, so the rows are rebuilt
        // exactly once, even when the index does not change.
        const QSignalBlocker quiet(comboNum);
        comboNum->setCurrentIndex(detectNum - 2);
    }
    SlotChangeDetectNum(detectNum - 2);
    hide();
}

void IOWidget::SlotChangeDetectNum(int index)
{
    // A combo reports -1 when it is emptied; nothing is rebuilt then.
    if (index < 0)
        return;
    detectNum = index + 2;
    for (int i = 0; i < kRows; ++i) {
        if (i < detectNum) {
            rows[i]->show();
            // Row 0 offers every input, and each later row starts at the previous row's trigger,
            // which keeps triggers non-decreasing: with 4 stages and row 1 on input 2, row 2
            // offers inputs 2 and 3.
            rows[i]->SetIONum(detectNum, i == 0 ? 0 : rows[i - 1]->trigIn);
        } else {
            rows[i]->hide();
        }
    }
    ResetOutput();
    ResetIOName();
}

void IOWidget::ResetOutput()
{
    for (int r = 0; r < kRows; ++r) {
        for (int k = 0; k < IOCheckComBO::kBoxes; ++k) {
            // Every box is made tickable again first, undoing earlier exclusions, before the
            // stored layout is ticked back.
            rows[r]->setCheckdisable(k, true);
            if (r < detectNum && k < detectNum) {
                const QSignalBlocker quiet(rows[r]->box(k));
                rows[r]->setCheckComboStatus(k, false);
            } else {
                rows[r]->setCheckComboStatus(k, false);
            }
        }
    }
    // Outputs and stages outside the stages in use lose their assignment.
    for (int k = 0; k < 8; ++k)
        if (k >= detectNum || outStage[k] >= detectNum || outStage[k] < -1)
            outStage[k] = -1;
    // outStage[k] names the row whose box k is ticked: outStage = {0, 0, 1} ticks row 0's boxes 0
    // and 1 and row 1's box 2.
    for (int k = 0; k < detectNum; ++k) {
        const int s = outStage[k];
        if (s < 0)
            continue;
        // A stored layout that breaks the order rule keeps what fits.
        if (!rows[s]->isCheckable(k)) {
            // The output drops to none, so accept refuses to save a layout that the rows do not
            // show.
            outStage[k] = -1;
            continue;
        }
        rows[s]->setCheckComboStatus(k, true);
    }
}

void IOWidget::ResetIOName()
{
    for (IOCheckComBO* r : rows)
        r->resetName();
}

void IOWidget::exclude(int r, int c, bool enable)
{
    // A tick at row r, box c rules out boxes c and above in earlier rows and boxes 0..c in later
    // rows; row r keeps all its boxes. With 4 stages and a tick at row 1, box 2, row 0 loses boxes
    // 2 and 3, and rows 2 and 3 lose boxes 0 to 2.
    for (int row = 0; row < detectNum; ++row) {
        if (row < r)
            for (int k = c; k < detectNum; ++k)
                rows[row]->setCheckdisable(k, enable);
        else if (row > r)
            for (int k = 0; k <= c && k < detectNum; ++k)
                rows[row]->setCheckdisable(k, enable);
    }
}

void IOWidget::SlotClickCheckBox(int Detect, int NO, int state)
{
    // A tick only adds exclusions.
    if (state == Qt::Checked) {
        exclude(Detect, NO, false);
        return;
    }
    // An untick can free boxes that another tick still excludes, so everything is enabled first
    // and the exclusions of every remaining tick are applied again.
    exclude(Detect, NO, true);
    for (int r = 0; r < detectNum; ++r)
        for (int c = 0; c < detectNum; ++c)
            if (rows[r]->getCheckComboStatus(c))
                exclude(r, c, false);
}

void IOWidget::SlotChangeTrigin(int Detect, int index)
{
    // The last row has no successor. The new trigger becomes the next row's lowest choice, and
    // that row reports its own trigger on, so the change carries further down.
    if (Detect >= 0 && Detect < kRows - 1)
        rows[Detect + 1]->updateTriginCombo(index);
}

void IOWidget::reset()
{
    for (IOCheckComBO* r : rows)
        for (int k = 0; k < IOCheckComBO::kBoxes; ++k) {
            // Hidden rows are cleared too; detectNum, the triggers and the cut modes stay as they
            // are.
            r->setCheckdisable(k, true);
            r->setCheckComboStatus(k, false);
        }
    for (int& s : outStage)
        s = -1;
}

void IOWidget::accept()
{
    // detectNum is 2..8, so the index is 1..7: with 3 stages, output 2 must belong to a stage
    // before anything is saved.
    if (outStage[detectNum - 1] == -1) {
        if (gpWarnBox) {
            gpWarnBox->setText(message(Msg::NoSelectWasMadeForTheLast));
            gpWarnBox->exec();
        }
        return;
    }
    // Only the working copy changes; without one, the page still closes.
    if (WizardPara* p = gpWParaBak) {
        p->detectCount = detectNum;
        for (int i = 0; i < kRows; ++i) {
            p->ioOutStage[i] = outStage[i];
            p->ioTrigIn[i] = rows[i]->trigIn;
            p->ioCutMode[i] = cutMode[i];
        }
    }
    hide();
    screen->DoChangePage();
}

void IOWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PanelStyle::drawBackground(p, rect());
    p.setFont(PanelStyle::font(35));
    p.setPen(QColor(0, 255, 255));
    // On a screen 800 wide the title starts at the left edge; otherwise its 500-wide box is
    // centred on the page.
    const int x = gShowW == 800 ? 0 : width() / 2 - 250;
    p.drawText(QRect(x, 20, 500, 50), Qt::AlignCenter, message(Msg::MultipleDetectionIOSettings));
}
