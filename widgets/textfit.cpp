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

constexpr ushort kJoiner = 0x2060; // WORD JOINER: no break on either side, no width

// Katakana, with the prolonged sound mark and the half-width forms: a word
// written in them is read as one and is not broken.
bool isKatakana(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC || (u >= 0x31F0 && u <= 0x31FF) ||
           (u >= 0xFF66 && u <= 0xFF9F);
}

bool isHiragana(QChar c)
{
    const ushort u = c.unicode();
    return u >= 0x3041 && u <= 0x309F;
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

bool isOpening(QChar c)
{
    static const QString marks = QStringLiteral("(（「『[【《〈");
    return marks.contains(c);
}

// Japanese is written without blanks; a reader takes it in phrases: a word
// of kanji, katakana or Latin letters with the kana that inflect it and the
// particles after it ("失敗しました。", "（応答なし）。"). A line may end only
// where such a phrase ends: after kana or a closing mark, before anything
// but kana or a closing mark.
bool phraseEnds(QChar before, QChar after)
{
    if (before.isSpace() || after.isSpace())
        return true;
    if (isKatakana(before) && isKatakana(after))
        return false;
    if (isClosing(after) || isHiragana(after) || isOpening(before))
        return false;
    return isHiragana(before) || isClosing(before);
}

bool hasKana(const QString& text)
{
    for (QChar c : text)
        if (isHiragana(c) || (isKatakana(c) && c.unicode() != 0x30FC))
            return true;
    return false;
}

bool badBreak(QChar before, QChar after, bool japanese)
{
    return (isKatakana(before) && isKatakana(after)) || (isLatinWordChar(before) && isLatinWordChar(after)) ||
           (japanese && !phraseEnds(before, after));
}

QString withoutJoiners(const QString& text)
{
    QString t = text;
    t.remove(QChar(kJoiner));
    return t;
}

// One character, with nothing but closing marks after it.
bool isWidow(const QString& line)
{
    const QString t = withoutJoiners(line).trimmed();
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
    const bool japanese = hasKana(text);
    const QStringList all = lines(text, font, box.width(), true);
    for (int i = 0; i + 1 < all.size(); ++i) {
        const QString line = withoutJoiners(all[i]);
        if (line.endsWith(QChar::LineSeparator))
            continue; // the text's own line end
        const QString next = withoutJoiners(all[i + 1]).trimmed();
        if (line.isEmpty() || next.isEmpty())
            continue;
        if (!line.back().isSpace() && badBreak(line.back(), next.front(), japanese))
            return false;
        // The next line ends its paragraph (or the text): not one character alone.
        if ((i + 2 == all.size() || all[i + 1].endsWith(QChar::LineSeparator)) && isWidow(next))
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

QString joined(const QString& text)
{
    if (!hasKana(text))
        return text;
    QString out;
    out.reserve(text.size() * 2);
    for (int i = 0; i < text.size(); ++i) {
        out += text[i];
        if (i + 1 < text.size() && text[i + 1] != QChar(kJoiner) && text[i] != QChar(kJoiner) &&
            !phraseEnds(text[i], text[i + 1]))
            out += QChar(kJoiner);
    }
    return out;
}

} // namespace TextFit
