/*
 * Paints a table cell's background and selection through the style with the text removed. It then
 * writes the text itself at a size fitted to the cell's inner box.
 */
#include "fittedtextdelegate.h"

#include "panelstyle.h"
#include "textfit.h"

#include <QApplication>
#include <QPainter>

FittedTextDelegate::FittedTextDelegate(int pixels, int smallest, QObject* parent)
    : QStyledItemDelegate(parent), m_pixels(pixels), m_smallest(smallest)
{
}

QRect FittedTextDelegate::textBox(const QRect& cell)
{
    // A 100 x 30 cell writes into a 92 x 28 box: 4 px in from each side and 1 px in from top and
    // bottom.
    return cell.adjusted(4, 1, -4, -1);
}

int FittedTextDelegate::pixelSize(const QString& text, const QSize& cell, int pixels, int smallest)
{
    return TextFit::pixelSize(text, textBox(QRect(QPoint(0, 0), cell)), kFlags, pixels, smallest);
}

void FittedTextDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Cleared so that the style draws no elided copy of the text under the fitted one.
    opt.text.clear();
    const QWidget* view = opt.widget;
    (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, p, view);
    // Saved and restored so that this cell's font and pen do not carry over to the next painting.
    p->save();
    p->setFont(PanelStyle::font(pixelSize(text, option.rect.size(), m_pixels, m_smallest)));
    p->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(textBox(option.rect), kFlags, text);
    p->restore();
}
