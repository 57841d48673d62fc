#pragma once
// The hour histogram of a statistics page: for each clock hour a green OK bar
// and a red NG bar with their counts, the hour under the pair, and a legend.
// The largest value reaches up to y = 40; all values 0 draw no bars.
#include <QList>
#include <QMap>
#include <QWidget>

class Histogram : public QWidget {
    Q_OBJECT
public:
    Histogram(QWidget* parent, QList<int> hours, QList<int> ok, QList<int> ng);
    explicit Histogram(QWidget* parent);

    // Replace the values (and repaint); true.
    bool modifyDataAxisY(QList<int> ok, QList<int> ng);
    bool modifyDataAxisY1(QList<int> ok);
    bool modifyDataAxisY2(QList<int> ng);
    // Sets barCount to 0 without touching the lists or repainting; true.
    bool modifydata(QMap<int, int> unused);

    int bars() const { return barCount; }
    int largest() const { return maxY; }

    // A legend caption in its 100 x 30 box: at 10 points when it fits there,
    // otherwise wrapped and smaller, down to kSmallestLegend pixels.
    static constexpr int kLegendFlags = Qt::AlignCenter | Qt::TextWordWrap;
    static constexpr int kSmallestLegend = 9;
    static QRect legendBox() { return QRect(0, 0, 100, 30); }
    static QFont legendFont(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clcMaxY();
    void countBars();

    QList<int> okValues;
    QList<int> ngValues;
    QList<int> hourLabels;
    int barCount = 0;
    int maxY = 0;
};
