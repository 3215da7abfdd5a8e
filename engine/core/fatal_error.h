#pragma once
// The fatal error of a required XML document that is missing or cannot be parsed.

#include <string>

namespace QEL {

// The two-line text of the box for the named document.
std::string fatalLoadErrorText(const std::string& name);

// Shows a box captioned with the name and ends the process with exit code -1. Safe on any thread:
// while the main thread serves fatal errors (from raisePendingFatalError to
// stopServingFatalErrors), a worker thread hands the error over and waits for the end; otherwise
// it writes the text to stderr and ends the process itself, without a box.
[[noreturn]] void fatalLoadError(const std::string& name);

// Main thread, once per pass of the main loop: ends the process with the error a worker thread
// handed over, when there is one. The first call marks the main thread as serving fatal errors.
void raisePendingFatalError();
// Main thread, when the main loop has ended: an error handed over before is raised; a worker's
// error after this ends the process from the worker (stderr, no box), as before the first pass.
void stopServingFatalErrors();
// Whether a worker thread has handed an error over that no pass has raised yet.
bool fatalErrorPending();

// The native window (SDL window) the box belongs to; the main window sets it once it exists and
// clears it (null) before it goes away.
void setFatalErrorWindow(void* window);

}  // namespace QEL
