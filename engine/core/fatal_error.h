#pragma once
// The fatal error of a required XML document that is missing or cannot be parsed.

#include <string>

namespace QEL {

// The two-line text of the box for the named document.
std::string fatalLoadErrorText(const std::string& name);

// Shows a box captioned with the name and ends the process with exit code -1. Safe on any thread.
[[noreturn]] void fatalLoadError(const std::string& name);

// The native window (SDL window) the box belongs to; the main window sets it once it exists and
// clears it (null) before it goes away.
void setFatalErrorWindow(void* window);

}  // namespace QEL
