#pragma once
// Stops the threads of the running panel in order: first the IO thread, so
// that no further input starts a cycle and no further word reaches the
// board; then the cameras, whose grab threads end with them, and the
// judging that may still work on their frames; last the writers, after
// everything that hands them work: the counters file, then the result
// statistics, the operation record and the temperature history, each kept
// trying until the disk takes it, within one bound for all of them (long
// enough for another program's lock, a backup's say), with what could not
// be written named in the log. Each step is logged.
void stopPanelThreads();

// The main window is built: the counters it read at its start are saved at
// the end (before, the file is left as it is).
void panelBuilt();
