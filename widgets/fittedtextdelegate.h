#pragma once
// Table cells whose texts must be read whole in a narrow column: a text too
// long for its cell at the table's size is wrapped and written smaller, down
// to a floor, instead of being cut short with an ellipsis.
#include <QStyledItemDelegate>

class FittedTextDelegate : public QStyledItemDelegate {
public:
    static constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

    // Texts start at `pixels` and go down to `smallest`.
    FittedTextDelegate(int pixels, int smallest, QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a cell writes its text.
    static QRect textBox(const QRect& cell);
    // The pixel size a cell of this size writes `text` at.
    static int pixelSize(const QString& text, const QSize& cell, int pixels, int smallest);

private:
    int m_pixels;
    int m_smallest;
};
