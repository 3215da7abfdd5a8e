#pragma once
// Steps the whole-game runs share: what the running game shows (the profile's money and lives, the
// shop's cards, where a card or the puzzle screen's buttons stand) and the player's longer moves
// (clicking until something took effect, solving or losing a level cell by cell, starting a level
// from the list, a purchase in the simulated store), each added to a test::GamePlayer script.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "support/game_player.h"

class gcElement;
class gcGameplay;
class gcPagesItem_Shop;
class gcPlayer;
class JCPagesItem;

namespace run {

// The running game's current profile (null without one) and its money and lives (-1 without).
gcPlayer* profile();
std::int32_t money();
std::int32_t lives();
gcGameplay& gameplay();

// The current level's name (empty without one), the board's cells opened or opening, and whether
// the level runs: active, not paused, its board taking input.
std::string levelName();
std::size_t openedCells();
bool levelRunning();
// The row and column bands over the board are drawn.
bool highlightShown();

// The on-screen centre of a card's widget (the card itself for id 0).
bool cardPoint(JCPagesItem* card, std::int32_t widget, int& x, int& y);
// Where the card of that index of the pack list or of the level list stands (false when there is
// none).
bool packCardPoint(std::size_t index, int& x, int& y);
bool levelCardPoint(std::size_t index, int& x, int& y);
// Where the greeting's "change player" text stands on the title, and the profile list's row that
// shows the text (false when there is none).
bool changePlayerPoint(int& x, int& y);
bool profileRowPoint(const std::wstring& shown, int& x, int& y);
// The shop's card that sells the type, or null.
gcPagesItem_Shop* shopCard(const std::string& type);
// The card's buy button takes clicks.
bool buyEnabled(const std::string& type);

// Where the title's "change player" text stands under the greeting (false while it is not there),
// and the row of the profile list that shows the name.
bool changePlayerPoint(int& x, int& y);
bool profileRowPoint(const std::wstring& name, int& x, int& y);

// Where the puzzle screen's hint digit and store button stand while they are up (false while they
// are away or still sliding in).
bool hintPoint(int& x, int& y);
bool storeButtonPoint(int& x, int& y);
// Where the puzzle screen's pause button stands.
bool pauseButtonPoint(int& x, int& y);
// The hints the puzzle screen's hint button shows.
std::int32_t hintCount();
// The board takes input and no cell is opening (a cell that opens may still earn a hint).
bool boardSettled();

// A script step that clicks, one after another, the points `next` names (false: no more), each
// with the button once the screen is still, and after each waits until `settled` says the click
// took effect.
class Clicker {
public:
    using Next = std::function<bool(int& x, int& y)>;

    // A click not settled after `patience` frames counts as settled (the next one may try again).
    Clicker(test::GamePlayer& player, std::uint8_t button, Next next, std::function<bool()> settled,
            std::int32_t patience = test::GamePlayer::kPassLimit);

    bool operator()();
    // No click is under way: none started, or the last one has been released.
    bool released() const { return phase_ == 0 || phase_ == 3; }
    // No click is under way and the last one has settled.
    bool idle() const { return phase_ == 0; }

private:
    test::GamePlayer& player_;
    std::uint8_t button_;
    Next next_;
    std::function<bool()> settled_;
    std::int32_t patience_;
    std::int32_t phase_ = 0;
    std::int32_t at_ = 0;
    std::int32_t stillSince_ = -1;  // the frame it began to wait for a still screen
    int x_ = 0;
    int y_ = 0;
};

// Crosses closed cells of the picture (each one an error) until the level is lost.
void loseByErrors(test::GamePlayer& player);
// Crosses closed cells of the picture until that many errors more are counted or the level ends.
void makeErrors(test::GamePlayer& player, std::int32_t count);
// Fills every closed cell of the picture until the level is won, or only that many of them.
void solve(test::GamePlayer& player, std::int32_t cells = -1);
// Clicks a point read from the game when the step runs; a failure when there is none.
void clickAt(test::GamePlayer& player, std::function<bool(int& x, int& y)> where);
// Clicks the point until the window shows (a click that lands while the screen below still
// settles is tried again).
void clickUntilShown(test::GamePlayer& player, Clicker::Next where, const std::string& window);
void clickUntilShown(test::GamePlayer& player, int x, int y, const std::string& window);
void clickShopBuy(test::GamePlayer& player, const std::string& type);
// Opens the pause menu through the puzzle screen's pause button.
void openPauseMenu(test::GamePlayer& player);
// From the title: a new profile of that name typed in, the first pack, its first level (the
// tutorial declined), running.
void startFirstLevel(test::GamePlayer& player, const std::string& profileName);
// From the title once it is up: exit, and yes to the exit question.
void exitFromTitle(test::GamePlayer& player);
// From the title: play, a new profile of that name typed and confirmed, until the packs stand
// uncovered.
void newProfile(test::GamePlayer& player, const std::string& name);
// Opens a level of the list by its card; the first level asks about the tutorial first (declined).
void startLevelFromList(test::GamePlayer& player, std::size_t index, bool tutorialQuestion);
// Waits until the window is up and its opening has ended, closing the trophy announcements that
// come first (a trophy won in a level is announced once the level's finish window has closed).
void waitShownPastTrophies(test::GamePlayer& player, const std::string& window);
// The same until `reached` holds (a level that runs again, say).
void waitPastTrophies(test::GamePlayer& player, std::function<bool()> reached);
// A purchase in the simulated store: its animation while it runs, then "purchase_success", closed;
// pictures <prefix>_running and <prefix>_success.
void storePurchase(test::GamePlayer& player, const std::string& picturePrefix, bool& sawFail);

// The message a notice (a confirmation window) shows with the save folder under it, whether each
// of their lines stays inside the card, and whether the two stand clear of the card's title and of
// its button.
struct NoticeText {
    std::wstring text;    // the message, then the folder's line
    std::wstring folder;  // the folder's own label
    bool fitsCard = false;
    bool clearOfTitleAndButton = false;
};
NoticeText noticeText(const std::string& window);
// The text as one line: the breaks the card put in go (a path is broken only after a '/').
std::string unbroken(const std::wstring& text);

}  // namespace run
