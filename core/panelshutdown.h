#pragma once
// Every way out of the panel ends the same way: the threads that drive the
// machine and write its data (the IO thread, the camera threads, the
// writers) are stopped in order, the log says so, and the process ends
// without running static destructors under threads that might still use the
// globals.
//
// The ways out: Exit() from the settings, SIGINT and SIGTERM, and an exit()
// called from elsewhere in the process (the display connection is lost: the
// windowing system ends the process with exit()). SIGHUP is none: it is
// logged and the panel goes on guarding.
#include <functional>

namespace PanelShutdown {

// The steps that stop the threads, in order; set by the start-up once the
// system is built.
void setStopSteps(std::function<void()> steps);

// From the first line of main: SIGINT and SIGTERM no longer end the process
// by their default action (which would cut a file being written in half,
// a stored model say); they are kept until the event loop can end the panel
// in order. A second SIGINT or SIGTERM before the first was handled (a hung
// GUI thread) ends the process at once. SIGHUP no longer ends it either.
void catchSignals();

// Once the application object exists: a signal caught (also one caught
// before) ends the panel from the event loop, nested loops of the start-up
// included. Called by install() if not before.
void listen();

// listen(), and an exit() called while the panel runs stops the threads
// first. Call once, on the GUI thread, after the application object exists.
void install();

// Runs the stop steps, once: later calls return at once.
void stopThreads();

// Stops the threads, logs the end and ends the process with `status`.
[[noreturn]] void end(int status);

} // namespace PanelShutdown
