/*
 * Draws the bottom IO strip of the panel window into a cached image and rebuilds that image only
 * when the gathered State differs from the one last drawn. currentState collects lamps, names,
 * group, login state, cycle time, clock and the free view cell. paintStrip draws lamps and names,
 * and placeTexts hands the three text lines to StripTexts. Repaints caused by the views underneath
 * then only copy the image.
 */
#include "iostatus.h"

#include "controlport.h"
#include "main.h"
#include "outlinedtext.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "viewlayout.h"
#include "wizardpara.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace {
constexpr int kLamp = 80;
constexpr int kBaseline = 155;
constexpr int kLineStep = 50;  // from one text line's baseline to the next

int baseline(const StripTexts::Piece& piece)
{
    return kBaseline - piece.line * kLineStep;
}
} // namespace

IOStatusWidget::IOStatusWidget(PanelWindow* parent) : QWidget(parent), win(parent)
{
    setGeometry(0, gShowH - kHeight, gShowW, kHeight);
    refreshGroups();
}

void IOStatusWidget::refreshGroups()
{
    // Sorted by name, so paraGroupIndex counts folders in this order; an index outside the list
    // leaves the group empty.
    groupNames = QDir("paraGroup").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    update();
}

int IOStatusWidget::lampLeft(int k)
{
    // Inputs lie at 7, 92, 177 and 262; outputs restart at 362 after a gap, so k 4 is at 362 and k
    // 11 at 957.
    return k < 4 ? 7 + 85 * k : 362 + 85 * (k - 4);
}

IOStatusWidget::State IOStatusWidget::currentState() const
{
    State s;
    for (int i = 0; i < 4; ++i)
        s.input[i] = gpControlIO ? gpControlIO->IOState(0, i) : 0;
    for (int i = 0; i < 8; ++i)
        s.output[i] = gpControlIO ? gpControlIO->IOState(1, i) : 0;
    for (int i = 0; i < 8; ++i)
        s.names[i] = gaName[i];
    if (gpWPara) {
        s.channels = gpWPara->isThimblePulse != 0;
        s.passwords = gpWPara->isPswUsed != 0;
        const int g = gpWPara->paraGroupIndex;
        if (g >= 0 && g < groupNames.size())
            s.group = groupNames[g];
    }
    if (win) {
        s.accessLevel = win->accessLevel;
        s.cycleTime = win->cycleTime;
        // The free cell is looked for only when showCamera equals numCamera.
        if (win->showCamera == numCamera)
            s.freeCell = ViewLayout::freeCell(numCamera, gShowW, gShowH);
    }
    // The local time is worked out once a second, not at every repaint of
    // the views under the strip (each asks the system for its time zone).
    const qint64 secs = QDateTime::currentSecsSinceEpoch();
    // The clock is read again only when the epoch second has moved or it was never read; the
    // mutable members let this cache work inside a const method.
    if (secs != clockSecs || !clockNow.isValid()) {
        clockNow = QDateTime::currentDateTime();
        clockSecs = clockNow.toSecsSinceEpoch();
    }
    s.now = clockNow;
    return s;
}

void IOStatusWidget::paintStrip(QPainter& p, int h, const State& s)
{
    // Lamps 8 to 11 appear only with channels set, named " N 1 " to " N 4 " since names holds only
    // eight entries.
    const int lamps = s.channels ? 12 : 8;
    p.setFont(PanelStyle::font(16));
    for (int k = 0; k < lamps; ++k) {
        const int on = k < 4 ? s.input[k] : s.output[k - 4];
        const QRect lamp(lampLeft(k), h - 85, kLamp, kLamp);
        PanelStyle::drawPicture(p, lamp, gpPixmapOUT[on ? 1 : 0], on ? QColor(40, 220, 60) : QColor(70, 70, 70));
    }
    p.setPen(QColor(0, 255, 255));
    for (int k = 0; k < lamps; ++k) {
        const QString name = k < 8 ? s.names[k] : QString(" N %1 ").arg(k - 7);
        OutlinedText::draw(p, QRect(QPoint(lampLeft(k), h - 23), QPoint(lampLeft(k) + kLamp - 1, h - 6)),
                           Qt::AlignCenter, name);
    }

    // Laid out against the painted device's width, so a resized picture moves the texts with it.
    const StripTexts::Layout l = placeTexts(s, p.device()->width());
    if (l.group.shown()) {
        p.setFont(PanelStyle::font(l.group.pixelSize));
        p.setPen(Qt::red);
        OutlinedText::draw(p, QPoint(l.group.x, baseline(l.group)), l.group.text);
    }
    if (l.login.shown()) {
        p.setFont(PanelStyle::font(l.login.pixelSize));
        p.setPen(s.accessLevel == AccessLevel::None ? Qt::red : Qt::green);
        OutlinedText::draw(p, QPoint(l.login.x, baseline(l.login)), l.login.text);
    }
    // The clock line is always drawn; the group and login texts only when the layout shows them.
    p.setFont(PanelStyle::font(l.clock.pixelSize));
    p.setPen(Qt::green);
    OutlinedText::draw(p, QPoint(l.clock.x, baseline(l.clock)), l.clock.text);
}

StripTexts::Layout IOStatusWidget::placeTexts(const State& s, int width)
{
    // A group named "default" gets no caption, like an empty one; without passwords the login text
    // is empty.
    const QString group = s.group != "default" ? s.group : QString();
    const QString login = s.passwords ? PanelStyle::message(s.accessLevel == AccessLevel::None ? Msg::Unlogged : Msg::Logged) : QString();
    // cycleTime counts tenths of a second: 123 prints as 12.3, in a field at least 4 wide.
    const QString clock =
        PanelStyle::message(Msg::CycleS).arg(s.now.toString("yyyy-MM-dd hh.mm.ss")).arg(s.cycleTime / 10.0, 4, 'f', 1);
    int left = textStart(s.channels);
    int right = width;
    // Where the views leave a cell empty the texts keep to it: a line across
    // a picture's edge and the black beside it is hard to read, and the
    // picture under it stays whole. There the strip's height above the line
    // is free too (the lamps end left of the texts).
    const bool inFreeCell = !s.freeCell.isNull() && s.freeCell.right() > left;
    // Example: with textStart 767 and a free cell from x 960 to 1919, the texts go from 960 plus
    // StripTexts::kMargin to 1920.
    if (inFreeCell) {
        left = std::max(left, s.freeCell.left() + StripTexts::kMargin);
        right = std::min(right, s.freeCell.right() + 1);
    }
    return StripTexts::place(PanelStyle::message(Msg::ParameterGroupCaption), group, login, clock, left, right, inFreeCell);
}

bool IOStatusWidget::State::operator==(const State& o) const
{
    // now is compared only to the second, so differences within a second never force a new
    // picture.
    return std::equal(std::begin(input), std::end(input), std::begin(o.input))
        && std::equal(std::begin(output), std::end(output), std::begin(o.output)) && channels == o.channels
        && std::equal(std::begin(names), std::end(names), std::begin(o.names)) && group == o.group
        && passwords == o.passwords && accessLevel == o.accessLevel && cycleTime == o.cycleTime
        && now.toSecsSinceEpoch() == o.now.toSecsSinceEpoch() && freeCell == o.freeCell;
}

void IOStatusWidget::refresh()
{
    // Only schedules a repaint; paintEvent gathers the state again and rebuilds the picture if it
    // still differs.
    if (!pictureValid || currentState() != shown)
        update();
}

void IOStatusWidget::paintEvent(QPaintEvent*)
{
    const State s = currentState();
    // A size change rebuilds too, and the picture is cleared to transparent so the views show
    // through around lamps and texts.
    if (!pictureValid || s != shown || picture.size() != size()) {
        picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter strip(&picture);
        paintStrip(strip, height(), s);
        shown = s;
        pictureValid = true;
        ++drawn;
    }
    QPainter p(this);
    p.drawImage(0, 0, picture);
}

void IOStatusWidget::mousePressEvent(QMouseEvent* e)
{
    // A press anywhere on the strip drops the access level to None, and the repaint shows the
    // login text in red.
    if (win)
        win->accessLevel = AccessLevel::None;
    update();
    QWidget::mousePressEvent(e);
}
