/*
 * Helpers for the panel's look: fonts whose family aliases are installed once, message lookups by
 * number and language, the display size with a primary-screen fallback, and picture drawing with
 * solid-colour fallbacks.
 */
#include "panelstyle.h"

#include "main.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace PanelStyle {

void installFontNames()
{
    // The substitutions are registered only on the first call, although font() calls this every
    // time.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList installed{QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QStringLiteral("wqy-microhei"), installed);
    QFont::insertSubstitutions(QStringLiteral("wenquanyi"), installed);
}

QFont font(int pixelSize, const QString& family)
{
    installFontNames();
    QFont f(family);
    f.setPixelSize(pixelSize);
    return f;
}

QString message(Msg n, int lan)
{
    if (lan < 0 || lan > 3)
        lan = 1;
    // The table holds four languages per message, so Msg 5 in language 2 is entry 22. An index
    // outside the table gives an empty string, and a lan outside 0 to 3 falls back to 1.
    const int i = int(n) * 4 + lan;
    return i >= 0 && i < kLanStrSize ? gaLanStr[i] : QString();
}

QString message(Msg n)
{
    return message(n, gLan);
}

static QSize screenSize()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1920, 1080);
}

int showWidth()
{
    return gShowW > 0 ? gShowW : screenSize().width();
}

int showHeight()
{
    return gShowH > 0 ? gShowH : screenSize().height();
}

QPoint centred(int w, int h)
{
    return QPoint(showWidth() / 2 - w / 2, showHeight() / 2 - h / 2);
}

void drawPicture(QPainter& p, const QRect& r, const QPixmap* pic, const QColor& fallback)
{
    if (pic && !pic->isNull())
        p.drawPixmap(r, *pic);
    else
        p.fillRect(r, fallback);
}

void drawBackground(QPainter& p, const QRect& r)
{
    drawPicture(p, r, gpPixmapBG, QColor(38, 50, 64));
}

void setTextColour(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, c);
    w->setPalette(pal);
}

} // namespace PanelStyle
