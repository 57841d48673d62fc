/*
 * Defines the three live-object counters, each starting at zero, and a null instance.
 */
#include "qamdebugreport.h"

QAtomicInt qam_debugreport::remainCliReactor(0);
QAtomicInt qam_debugreport::remainSocket(0);
QAtomicInt qam_debugreport::remainSession(0);
qam_debugreport* qam_debugreport::_instance = nullptr;
