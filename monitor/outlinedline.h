#pragma once
// A line of outlined text that keeps its drawing. A status line over a live
// picture is repainted with every frame while its text changes seldom (a
// count, the frames a second), and its rim costs four more glyph runs: it is
// drawn into a picture when its text, font or colour changes, and that
// picture is what the repaints copy.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

class OutlinedLine {
public:
    // As OutlinedText::draw at a baseline point, with the painter's font and
    // pen colour. A painter that scales or turns draws the text itself.
    void draw(QPainter& p, const QPointF& at, const QString& text);

    // Times the line was drawn anew (its picture made again).
    int drawings() const { return drawn; }

private:
    QString shownText;
    QFont shownFont;
    QColor shownColour;
    QPointF shownFraction; // of the baseline point, below a pixel
    QImage picture;
    QPoint offset; // of the picture's corner from the baseline point's pixel
    int drawn = 0;
};
