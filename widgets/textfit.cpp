#include "textfit.h"

#include "panelstyle.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTextLayout>

namespace TextFit {

namespace {

QString asDrawn(const QString& text)
{
    QString t = text;
    for (QChar& c : t) {
        if (c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    return t;
}

// Katakana, with the prolonged sound mark and the half-width forms: a word
// written in them is read as one and is not broken.
bool isKatakana(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC || (u >= 0x31F0 && u <= 0x31FF) ||
           (u >= 0xFF66 && u <= 0xFF9F);
}

bool isLatinWordChar(QChar c)
{
    return c.unicode() < 0x2E80 && c.isLetterOrNumber();
}

// Marks that close a phrase and stay with the character before them.
bool isClosing(QChar c)
{
    static const QString marks = QStringLiteral("、。，．,.!?！？:：;；)）」』]】》〉ー~～%");
    return marks.contains(c);
}

bool badBreak(QChar before, QChar after)
{
    return (isKatakana(before) && isKatakana(after)) || (isLatinWordChar(before) && isLatinWordChar(after));
}

// One character, with nothing but closing marks after it.
bool isWidow(const QString& line)
{
    const QString t = line.trimmed();
    int end = t.size();
    while (end > 0 && isClosing(t[end - 1]))
        --end;
    return end == 1 && t.size() >= 1 && !t[0].isSpace();
}

} // namespace

QStringList lines(const QString& text, const QFont& font, int width, bool wrap)
{
    const QString t = asDrawn(text);
    QTextLayout layout(t, font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(width, 1));
        out << t.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return out;
}

bool fits(const QString& text, const QFont& font, const QRect& box, int flags)
{
    if (!box.contains(QFontMetrics(font).boundingRect(box, flags, text)))
        return false;
    if (!(flags & Qt::TextWordWrap))
        return true;
    const QStringList all = lines(text, font, box.width(), true);
    for (int i = 0; i + 1 < all.size(); ++i) {
        const QString& line = all[i];
        if (line.endsWith(QChar::LineSeparator))
            continue; // the text's own line end
        const QString next = all[i + 1].trimmed();
        if (line.isEmpty() || next.isEmpty())
            continue;
        if (!line.back().isSpace() && badBreak(line.back(), next.front()))
            return false;
        if (i + 2 == all.size() && isWidow(next))
            return false;
    }
    return true;
}

QFont fitted(const QString& text, const QFont& font, const QRect& box, int flags, int smallest)
{
    QFont f = font;
    int pixels = QFontInfo(font).pixelSize();
    f.setPixelSize(pixels);
    while (pixels > smallest && !fits(text, f, box, flags))
        f.setPixelSize(--pixels);
    if (pixels < smallest)
        f.setPixelSize(smallest);
    return f;
}

int pixelSize(const QString& text, const QRect& box, int flags, int largest, int smallest)
{
    return fitted(text, PanelStyle::font(largest), box, flags, smallest).pixelSize();
}

} // namespace TextFit
