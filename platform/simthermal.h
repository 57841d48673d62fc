#pragma once
// The temperatures a simulated thermal camera sees: a base temperature with
// hot (or cold) rectangles on it, in fractions of the frame (0.0 to 1.0).
//
// Options of a thermal camera entry:
//   field=T                    base temperature in degrees Celsius (default 30)
//   hot=X1:Y1:X2:Y2:T          a rectangle at temperature T; may repeat, later
//                              ones lie on top
// The picture shows the field white-hot: 0 degrees black, 150 degrees white.
#include "simoptions.h"

#include <vector>

namespace sim {

class ThermalField {
public:
    // False for a malformed option (the field then keeps what was valid).
    bool configure(const Entry& camera);

    double at(double fx, double fy) const;
    // Maximum, minimum and average over the rectangle (fractions), sampled on
    // a grid of 64 x 64 points.
    void stats(double x1, double y1, double x2, double y2, double& max, double& min, double& avg) const;
    // Grey level of a temperature in the picture.
    static unsigned char luma(double t);
    // A YV12 frame (Y plane, then V, then U) of the field, neutral chroma.
    void renderYV12(int width, int height, unsigned char* out) const;

private:
    struct Spot { double x1, y1, x2, y2, t; };
    double base = 30.0;
    std::vector<Spot> spots;
};

} // namespace sim
