#pragma once
// Placeholder record: the parameter store replaces the body with named fields
// at the same element offsets; field(n)/setField(n) stay.
#include <cstdint>

class WizardPara {
public:
    WizardPara();
    int field(int n) const { return values[n]; }
    void setField(int n, int v) { values[n] = v; }

    int32_t values[308];
};

extern WizardPara* gpWPara;
extern WizardPara* gpWParaBak;
