#pragma once
// The game's window creator: the window types the window manager's registry does not know. The
// game's service hub installs it as its window manager's default creator.

#include <cstddef>

namespace pugi {
class xml_document;
}

class JCWindow;

// One window type this creator knows, with its maker; a null maker names a window class the game
// does not have yet (such a window is not made).
struct gcWindowType {
    const char* type;
    JCWindow* (*make)();
};

// The known types, in the order they are tried.
const gcWindowType* gameWindowTypes(std::size_t& count);

// A new window from a window document: its first element needs "_type" and "_name". The window
// has read its description and laid itself out. Null without either attribute, or for a type
// that is not known (case counts), with a line naming the window on the error stream.
JCWindow* createWindowFromXml(const pugi::xml_document& document);
