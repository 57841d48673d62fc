#pragma once
// The scenes the detection bench judges, split once and for all into a
// tuning half and a held-out half. The engine is tuned on the first; a
// change is kept on what it does to the second, which nobody tunes on.
// The photographs come from Debian packages that .ci/deps.sh installs
// (plasma-workspace-wallpapers, mate-backgrounds, gnome-backgrounds): each
// half holds grooved, wavy, featureless, smooth dark, machined and clipping
// ground, in grey and colour alike.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace evalset {

enum class Half { Tuning, HeldOut };

struct CatalogueScene {
    std::string name;        // short, as the tables print it
    std::string source;      // MakeScene's name: a synthetic scene or "photo:PATH"
    cv::Size size;           // the frame size it is judged at
    Half half;
    std::string character;   // what kind of ground it is
    std::string package;     // the Debian package a photograph comes from ("" for a synthetic scene)
};

const char* HalfName(Half h);   // "tuning" or "held-out"

// Every scene, tuning half first, in a fixed order.
const std::vector<CatalogueScene>& Catalogue();

// The picture file of a photograph's source ("" for a synthetic scene).
std::string PhotoPath(const CatalogueScene& scene);

} // namespace evalset
