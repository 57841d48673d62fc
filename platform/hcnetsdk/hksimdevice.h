#pragma once
// One simulated thermal network camera of the SDK stand-in: where it is, what
// it sees, and the configuration blocks written to it.
#include "hcnetsdkapi.h"
#include "simoptions.h"
#include "simpresence.h"
#include "simthermal.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hksim {

class VirtualDevice : public sim::Presence {
public:
    explicit VirtualDevice(const sim::Entry& entry);

    // The temperatures of rule `rule` of the stored preset; false when the
    // camera has no such enabled rule.
    bool ruleTemperature(int rule, float& max, float& min, float& avg) const;
    // Pixel size of a resolution code; false for a code the camera does not know.
    static bool codeSize(int code, int& width, int& height);

    std::string address;
    std::string serial;
    std::string password; // empty: any password is taken
    int code = 12;        // resolution code the stream configuration reports
    int streamWidth = 384, streamHeight = 288;
    double fps = 25;
    sim::ThermalField field;

    std::map<unsigned int, std::vector<uint8_t>> stored; // by set command
    std::map<unsigned int, unsigned int> failures;       // command -> error
    long framesSent = 0;
};

} // namespace hksim
