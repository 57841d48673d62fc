#include "wizardpara.h"

#include <cstring>

WizardPara* gpWPara = nullptr;
WizardPara* gpWParaBak = nullptr;

WizardPara::WizardPara()
{
    std::memset(values, 0, sizeof values);
    values[103] = 1;
    values[207] = 2;
}
