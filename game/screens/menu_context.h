#pragma once
// The context the menu windows work in. In the game it is the process's application context; a
// test puts its own in place for as long as a scope lives, so that windows loaded through the real
// window list reach that test's services, packs, players and game object.

class gcAppContext;
class gcGame;

// The context in place: the one a scope set, else the process's.
gcAppContext& menuContext();
// The context's game object; null before it is made (and in tests without one).
gcGame* menuGame();

// Puts a context in place until it ends; the previous one comes back then.
class gcMenuContextScope {
public:
    explicit gcMenuContextScope(gcAppContext& context);
    ~gcMenuContextScope();
    gcMenuContextScope(const gcMenuContextScope&) = delete;
    gcMenuContextScope& operator=(const gcMenuContextScope&) = delete;

private:
    gcAppContext* previous_;
};
