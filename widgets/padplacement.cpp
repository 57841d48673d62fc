#include "padplacement.h"

#include "edit.h"
#include "panelstyle.h"

#include <QAbstractButton>
#include <QDialog>
#include <QVector>

namespace PadPlacement {

namespace {

// Whether `area` (global coordinates) covers a shown button of the dialog
// other than the pad's own keys.
bool coversButtons(const QDialog* dialog, const QWidget* pad, const QRect& area)
{
    const auto buttons = dialog->findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons) {
        if (!b->isVisible() || pad->isAncestorOf(b))
            continue;
        if (QRect(b->mapToGlobal(QPoint(0, 0)), b->size()).intersects(area))
            return true;
    }
    return false;
}

// A place for the pad on the display just outside the dialog, near the
// field; a null point when none fits.
QPoint outside(const QDialog* dialog, const QWidget* field, const QSize& pad)
{
    const QRect screen(0, 0, PanelStyle::showWidth(), PanelStyle::showHeight());
    const QRect d = dialog->frameGeometry();
    const QPoint f = field->mapToGlobal(QPoint(0, 0));
    const int x = qBound(0, f.x(), screen.width() - pad.width());
    const int y = qBound(0, f.y(), screen.height() - pad.height());
    const QPoint candidates[] = {
        {x, d.bottom() + 1 + 5},
        {x, d.top() - 5 - pad.height()},
        {d.right() + 1 + 5, y},
        {d.left() - 5 - pad.width(), y},
    };
    for (const QPoint& p : candidates)
        if (screen.contains(QRect(p, pad)))
            return p;
    return QPoint(-1, -1);
}

// The place inside the container nearest to `preferred` where the pad covers
// none of `kept` (rectangles in the container's coordinates); `preferred`
// when it covers none already or no place does.
QPoint nearestClear(const QWidget* container, const QVector<QRect>& kept, const QSize& size, const QPoint& preferred)
{
    const auto coversAny = [&kept](const QRect& area) {
        for (const QRect& r : kept)
            if (r.intersects(area))
                return true;
        return false;
    };
    if (!coversAny(QRect(preferred, size)))
        return preferred;
    constexpr int kStep = 5;
    QPoint best = preferred;
    qint64 bestDistance = -1;
    for (int y = 0; y + size.height() <= container->height(); y += kStep) {
        for (int x = 0; x + size.width() <= container->width(); x += kStep) {
            const qint64 dx = x - preferred.x(), dy = y - preferred.y();
            const qint64 distance = dx * dx + dy * dy;
            if (bestDistance >= 0 && distance >= bestDistance)
                continue;
            if (!coversAny(QRect(QPoint(x, y), size))) {
                best = QPoint(x, y);
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace

bool place(QWidget* field, int flags, QWidget* pad)
{
    int x = field->x();
    int y = field->y() + field->height() + 5;
    QWidget* container = field->parentWidget();
    const int climbs = (flags & Edit::PadInGrandparent) ? 1 : (flags & Edit::PadInGreatGrandparent) ? 2 : 0;
    for (int i = 0; i < climbs && container && container->parentWidget(); ++i) {
        x += container->x();
        y += container->y();
        container = container->parentWidget();
    }
    if (!container)
        return false;
    const int w = pad->width(), h = pad->height();
    auto keepInside = [&](int px, int py) {
        if (px + w > container->width())
            px = container->width() - w;
        if (py + h > container->height())
            py = container->height() - h;
        // In a container smaller than the pad, keep its top-left corner on screen.
        return QPoint(qMax(0, px), qMax(0, py));
    };
    const int above = y - h - 45; // the pad's bottom 40 px above the field's bottom
    const bool goesAbove = y + h >= PanelStyle::showHeight() - 49;
    QPoint at = keepInside(x, goesAbove ? above : y);

    const QDialog* dialog = qobject_cast<const QDialog*>(field->window());
    if (dialog && (dialog == container || dialog->isAncestorOf(container))) {
        const auto covers = [&](const QPoint& p) {
            return coversButtons(dialog, pad, QRect(container->mapToGlobal(p), pad->size()));
        };
        if (covers(at)) {
            const QPoint other = keepInside(x, goesAbove ? y : above);
            if (!covers(other)) {
                at = other;
            } else {
                const QPoint p = outside(dialog, field, pad->size());
                if (p.x() >= 0) {
                    pad->setParent(const_cast<QDialog*>(dialog),
                                   Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
                    pad->setAttribute(Qt::WA_ShowWithoutActivating);
                    pad->move(p);
                    return true;
                }
            }
        }
    } else if (const Edit* edit = qobject_cast<const Edit*>(field)) {
        // The controls the field's screen needs while the field is typed
        // into stay in sight, and so does the field.
        const QList<QWidget*> keep = edit->padKeepsClear();
        if (!keep.isEmpty()) {
            QVector<QRect> kept{QRect(field->mapTo(container, QPoint(0, 0)), field->size())};
            for (const QWidget* c : keep)
                if (c->isVisible() && container->isAncestorOf(c))
                    kept << QRect(c->mapTo(container, QPoint(0, 0)), c->size());
            QVector<QRect> controls = kept.mid(1);
            // Only a place that hides one of them is given up.
            const QRect here(at, pad->size());
            bool hides = false;
            for (const QRect& r : controls)
                hides = hides || r.intersects(here);
            if (hides)
                at = nearestClear(container, kept, pad->size(), at);
        }
    }
    pad->setParent(container);
    pad->move(at);
    return true;
}

} // namespace PadPlacement
