#include "controlport.h"

#include "main.h"

ControlPort* gpControlIO = nullptr;

ControlPort::ControlPort()
{
    gIOID = 1;
}

void ControlPort::InitIOThread()
{
}
