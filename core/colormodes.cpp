#include "main.h"

// Palette names: the four thermal palettes, then OpenCV's colour maps in the
// order of its ColormapTypes list.
QString color_mode26[26] = {
    QStringLiteral("彩虹色编码"), QStringLiteral("热金属编码"), QStringLiteral("白热编码"), QStringLiteral("黑热编码"),
    QStringLiteral("AUTUMN"), QStringLiteral("BONE"), QStringLiteral("JET"), QStringLiteral("WINTER"),
    QStringLiteral("RAINBOW"), QStringLiteral("OCEAN"), QStringLiteral("SUMMER"), QStringLiteral("SPRING"),
    QStringLiteral("COOL"), QStringLiteral("HSV"), QStringLiteral("PINK"), QStringLiteral("HOT"),
    QStringLiteral("PARULA"), QStringLiteral("MAGMA"), QStringLiteral("INFERNO"), QStringLiteral("PLASMA"),
    QStringLiteral("VIRIDIS"), QStringLiteral("CIVIDIS"), QStringLiteral("TWILIGHT"), QStringLiteral("TWILIGHT_SHIFTED"),
    QStringLiteral("TURBO"), QStringLiteral("DEEPGREEN"),
};
