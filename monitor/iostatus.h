#pragma once
// The IO lamp strip along the bottom of the main window: a lamp for each
// machine input and board output with its name, the current parameter group,
// the login state and a clock line with the measured cycle time. A touch on it
// logs the operator out.
#include "panelstates.h"
#include "striptexts.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QStringList>
#include <QWidget>

class PanelWindow;

class IOStatusWidget : public QWidget {
    Q_OBJECT
public:
    // x 0, y gShowH - 180, gShowW wide, 180 high.
    explicit IOStatusWidget(PanelWindow* parent);

    static constexpr int kHeight = 180;

    // What the strip shows, gathered at each repaint.
    struct State {
        int input[4] = {};    // active states
        int output[8] = {};   // electrical levels
        bool channels = false;  // region outputs N1..N4 shown
        QString names[8];     // inputs 0..3, outputs 0..3
        QString group;        // current parameter group; empty or "default": no caption
        bool passwords = false;
        int accessLevel = AccessLevel::None;
        qint64 cycleTime = 0;  // 0.1 s
        QDateTime now;
        // Screen cell the tiled views leave empty (null: none); the strip
        // lies at the screen's left edge, so its x is the screen's.
        QRect freeCell;
        // Same lamps and texts on the strip (the clock to the second).
        bool operator==(const State& o) const;
        bool operator!=(const State& o) const { return !(*this == o); }
    };
    State currentState() const;
    // Paints the strip of height h for a state.
    static void paintStrip(QPainter& p, int h, const State& s);
    // Left edge of lamp k: inputs 0..3, outputs 0..7 as 4..11.
    static int lampLeft(int k);
    // Where the texts start.
    static int textStart(bool channels) { return channels ? 1107 : 767; }
    // Where the group caption, the login text and the clock line go on a
    // strip `width` wide.
    static StripTexts::Layout placeTexts(const State& s, int width);

    // Re-reads the parameter groups (the sub-folders of "./paraGroup", by
    // name); the parameter screen calls it after it changed them.
    void refreshGroups();
    QStringList groups() const { return groupNames; }

    // Times the strip was drawn (its picture made anew).
    int drawings() const { return drawn; }

public slots:
    // Repaints the strip when what it shows changed.
    void refresh();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    PanelWindow* win;
    QStringList groupNames;
    // The strip lies over the camera views and is repainted with every view
    // update under it: it is drawn into this picture when its state
    // changes, and the picture is what those repaints copy.
    QImage picture;
    State shown;
    bool pictureValid = false;
    int drawn = 0;
    // The clock as last read, and its second since the epoch.
    mutable QDateTime clockNow;
    mutable qint64 clockSecs = 0;
};
