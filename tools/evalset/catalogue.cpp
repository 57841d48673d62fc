/*
 * Holds the fixed list of scenes the bench judges. Each entry carries a short name, the source
 * string that MakeScene turns into a picture, the frame size, the half it belongs to, a few words
 * on its ground, and the package a photograph comes from. Catalogue builds the list once, on its
 * first call, and hands out a reference to it after that; the tuning entries come before the
 * held-out ones. PhotoPath reads the file path back out of a source of the form "photo:PATH".
 */
#include "catalogue.h"

namespace evalset {

namespace {

// Package names stored in each photograph's entry; a synthetic scene stores an empty string
// instead.
const char* const kPlasma = "plasma-workspace-wallpapers";
const char* const kMate = "mate-backgrounds";
const char* const kGnome = "gnome-backgrounds";

// A wallpaper of the Plasma set in the size it ships for the frame.
std::string Plasma(const std::string& name, cv::Size size)
{
    // Example: Plasma("Grey", 1920x1080) gives
    // "photo:/usr/share/wallpapers/Grey/contents/images/1920x1080.jpg". A file missing at that
    // size reaches Photo, which then returns a flat mid-grey frame.
    return "photo:/usr/share/wallpapers/" + name + "/contents/images/" + std::to_string(size.width) + "x"
        + std::to_string(size.height) + ".jpg";
}

} // namespace

// Any value other than Tuning prints "held-out".
const char* HalfName(Half h) { return h == Half::Tuning ? "tuning" : "held-out"; }

const std::vector<CatalogueScene>& Catalogue()
{
    // These are read only by the static's initialiser on the first call, so only the first call's
    // values ever reach the list.
    const cv::Size wide(1920, 1080), square(1280, 1024);
    // A function-local static: it is built once, and every caller shares the same vector and the
    // same order of entries.
    static const std::vector<CatalogueScene> scenes = {
        // Tuning: the synthetic scenes the engine grew up on, and photographs.
        {"mould", "mould", wide, Half::Tuning, "synthetic mould", ""},
        {"castings", "castings", square, Half::Tuning, "cast metal", ""},
        {"insert", "insert", wide, Half::Tuning, "machined insert, full grey range", ""},
        {"steel", "steel", wide, Half::Tuning, "polished steel that clips", ""},
        {"stripes", "photo:/usr/share/backgrounds/mate/desktop/Stripes.png", square, Half::Tuning, "grooved", kMate},
        {"truchet-light", "photo:/usr/share/backgrounds/gnome/truchet-l.webp", wide, Half::Tuning, "wavy", kGnome},
        {"pale-wood", "photo:/usr/share/backgrounds/mate/nature/Wood.jpg", square, Half::Tuning, "featureless grain", kMate},
        {"darkest-hour", Plasma("DarkestHour", wide), wide, Half::Tuning, "smooth dark", kPlasma},
        {"licorice-light", "photo:/usr/share/backgrounds/gnome/licorice-l.webp", square, Half::Tuning, "machined", kGnome},
        {"metal-facade", Plasma("Grey", wide), wide, Half::Tuning, "clipping metal facade", kPlasma},
        {"evening-glow", Plasma("EveningGlow", square), square, Half::Tuning, "dusk, boats", kPlasma},
        {"blinds", "photo:/usr/share/backgrounds/mate/nature/Blinds.jpg", wide, Half::Tuning, "grooved leaf, colour", kMate},
        // Its stripes lie in the alpha channel alone, which is dropped: a black mould.
        {"black", "photo:/usr/share/backgrounds/mate/desktop/MATE-Stripes-Dark.png", wide, Half::Tuning, "black all over",
         kMate},
        {"milky-way", "photo:/usr/share/wallpapers/MilkyWay/contents/images/5120x2880.png", square, Half::Tuning,
         "dark fine pattern, bright specks", kPlasma},
        {"grid-dark", "photo:/usr/share/backgrounds/gnome/grid-d.webp", square, Half::Tuning, "dark fine tiles", kGnome},
        {"storm", "photo:/usr/share/backgrounds/mate/nature/Storm.jpg", wide, Half::Tuning, "dark sky over a road",
         kMate},
        // Held out: judged for the decision, never tuned on.
        {"dark-wood", "photo:/usr/share/backgrounds/gnome/wood-d.webp", wide, Half::HeldOut, "grooved, dark", kGnome},
        {"truchet-dark", "photo:/usr/share/backgrounds/gnome/truchet-d.webp", square, Half::HeldOut, "wavy, clipping", kGnome},
        {"symbolic", "photo:/usr/share/backgrounds/gnome/symbolic-l.webp", wide, Half::HeldOut, "featureless", kGnome},
        {"mate-dark", "photo:/usr/share/backgrounds/mate/desktop/Ubuntu-Mate-Dark-no-logo.png", square, Half::HeldOut,
         "smooth dark", kMate},
        {"licorice-dark", "photo:/usr/share/backgrounds/gnome/licorice-d.webp", wide, Half::HeldOut, "machined", kGnome},
        {"water-drop", "photo:/usr/share/backgrounds/mate/nature/Aqua.jpg", square, Half::HeldOut, "clipping highlights",
         kMate},
        {"by-the-water", Plasma("BytheWater", wide), wide, Half::HeldOut, "grooved boards at dusk", kPlasma},
        {"cold-ripple", Plasma("ColdRipple", square), square, Half::HeldOut, "featureless mist", kPlasma},
        {"colorful-cups", "photo:/usr/share/wallpapers/ColorfulCups/contents/images/2560x1600.jpg", wide, Half::HeldOut,
         "plastics", kPlasma},
        // Added when light with a shape came in: the scenes above had been
        // tuned on indirectly for two rounds.
        {"pixels-dark", "photo:/usr/share/backgrounds/gnome/pixels-d.webp", wide, Half::HeldOut,
         "dark, weakly coloured, small parts", kGnome},
        {"wood-light", "photo:/usr/share/backgrounds/gnome/wood-l.webp", square, Half::HeldOut, "periodic grooves", kGnome},
        {"forest-path", Plasma("Path", wide), wide, Half::HeldOut, "dark fine texture", kPlasma},
        {"shell", "photo:/usr/share/wallpapers/Shell/contents/images/5120x2880.jpg", square, Half::HeldOut,
         "faceted, coloured", kPlasma},
    };
    return scenes;
}

std::string PhotoPath(const CatalogueScene& scene)
{
    // rfind from position 0 can only match at the start, so this is a prefix test. The six
    // characters of "photo:" are then cut off: "photo:/usr/share/x.jpg" gives "/usr/share/x.jpg",
    // while "mould" gives an empty string.
    return scene.source.rfind("photo:", 0) == 0 ? scene.source.substr(6) : std::string();
}

} // namespace evalset
