#pragma once
// The application context the game's own windows work with: the process-wide one, unless a test
// puts a context of its own in its place. Windows look it up when they need it (never keep it), so
// a window made by the window manager from the window list finds the context of its run.

class gcAppContext;

// The context set last, else the process-wide one.
gcAppContext& screenContext();
// Null goes back to the process-wide context.
void setScreenContext(gcAppContext* context);
