#pragma once
// Stops the threads of the running panel in order: first the IO thread, so
// that no further input starts a cycle and no further word reaches the
// board; then the cameras, whose grab threads end with them, and the
// judging that may still work on their frames; last the writers, after
// everything that hands them work, the counters file last. Each step is logged.
void stopPanelThreads();
