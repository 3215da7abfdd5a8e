// How the game ends, as the system sees it: the built executable in a process of its own (its
// working folder holds the Resources folder, its save folder is the test's own, its stderr goes to
// a file), ended by a quit event or a signal, or by a Resources folder that cannot set it up; the
// game run in a forked child that makes a profile and is then sent SIGHUP, or loses its display;
// the message boxes of a failed start really up on a virtual X display (Xvfb), ended by a signal
// or the main window's close; and the headless play script, whose Ctrl-C and hang-up reach the
// game. The status the parent reads is the one a shell, `set -e` or a session manager reads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/os/files.h"
#include "support/built_resources.h"
#include "support/game_player.h"

// Last: the X headers define short macros (None, Status, Bool).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Far longer than any start, set-up or exit under the sanitizers on a busy machine (a loaded
// ThreadSanitizer start has taken 30 s): a child still running then hangs.
constexpr auto kBound = 120s;

// "exit N" or "signal N", for the failure messages and the comparisons.
std::string describe(int status) {
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "signal " + std::to_string(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

// In a forked child, before it starts the game: the end signals the tests send take their default
// action and are not blocked, whatever the test run was started with (a script's background job
// ignores SIGINT, and the game leaves an ignored signal ignored).
void defaultEndSignals() {
    sigset_t ends;
    sigemptyset(&ends);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::signal(signal, SIG_DFL);
        sigaddset(&ends, signal);
    }
    sigprocmask(SIG_UNBLOCK, &ends, nullptr);
}

// Waits for the child to end, at most `bound`; the wait status, or nothing when it still runs
// (it is then killed, so that no test leaves a process behind).
std::optional<int> waitEnd(pid_t child, std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(20ms);
    }
    return status;
}

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

void applyEnvironment(const Environment& environment) {
    for (const auto& [name, value] : environment) {
        if (value.has_value()) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

// Waits until `done` holds, at most `bound`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool xvfbInstalled() {
    return std::system("command -v Xvfb > /dev/null 2>&1") == 0;
}

// A virtual X display of the test's own (Xvfb in a session of its own, on the first free display
// number), up once the constructor returns; ended with the object.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            close(ready[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number once it takes connections.
        std::string number;
        pollfd readable{ready[0], POLLIN, 0};
        char c = 0;
        while (poll(&readable, 1, static_cast<int>(std::chrono::milliseconds(kBound).count())) == 1 &&
               read(ready[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ready[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }
    ~VirtualDisplay() { end(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool up() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

    // Ends the X server as a session's end does: every client loses its connection.
    void end() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitEnd(pid_, kBound);
            pid_ = -1;
        }
    }

    // The settings that start the game on this display, with its message boxes.
    Environment gameEnvironment() const {
        return {{"DISPLAY", name_}, {"SDL_VIDEODRIVER", "x11"}, {"WAYLAND_DISPLAY", std::nullopt},
                {"XAUTHORITY", std::nullopt}, {"QUELMAR_NO_DIALOGS", std::nullopt}};
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;  // a window that went between two looks
}

// The test's own look at a virtual display: its top-level windows, and what a window manager or
// `xkill` does to them.
class DisplayLook {
public:
    struct TopWindow {
        Window id = 0;
        std::string name;
        long pid = -1;  // _NET_WM_PID, -1 when not set
        bool viewable = false;
    };

    explicit DisplayLook(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler(&ignoreXErrors);
    }
    ~DisplayLook() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    DisplayLook(const DisplayLook&) = delete;
    DisplayLook& operator=(const DisplayLook&) = delete;

    bool open() const { return display_ != nullptr; }

    std::vector<TopWindow> windows() {
        std::vector<TopWindow> found;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XSync(display_, False);
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) {
            return found;
        }
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        for (unsigned int i = 0; i < count; ++i) {
            TopWindow window;
            window.id = children[i];
            XWindowAttributes attributes{};
            window.viewable =
                XGetWindowAttributes(display_, window.id, &attributes) != 0 && attributes.map_state == IsViewable;
            XTextProperty name{};
            if (XGetWMName(display_, window.id, &name) != 0 && name.value != nullptr) {
                window.name.assign(reinterpret_cast<const char*>(name.value), name.nitems);
                XFree(name.value);
            }
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, window.id, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success &&
                data != nullptr) {
                if (items == 1 && format == 32) {
                    window.pid = *reinterpret_cast<long*>(data);
                }
                XFree(data);
            }
            found.push_back(window);
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    // The first window the test finds within the bound.
    std::optional<TopWindow> waitFor(const std::function<bool(const TopWindow&)>& wanted,
                                     std::chrono::milliseconds bound = kBound) {
        std::optional<TopWindow> match;
        waitUntil(
            [&] {
                for (const TopWindow& window : windows()) {
                    if (wanted(window)) {
                        match = window;
                        return true;
                    }
                }
                return false;
            },
            bound);
        return match;
    }

    // A window manager's close button, or a logout: WM_DELETE_WINDOW.
    void askToClose(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XSync(display_, False);
    }

    // What `xkill` does: the server closes the connection of the window's client.
    void killClient(Window window) {
        XKillClient(display_, window);
        XSync(display_, False);
    }

private:
    Display* display_ = nullptr;
};

// The built game started in `startFolder` (the folder that holds its Resources) with its saves
// under `dataHome` and its stderr in `errors`.
class GameProcess {
public:
    // Each setting of `environment` is set (a value) or removed (none) in the game's environment.
    GameProcess(const fs::path& startFolder, const fs::path& dataHome, const fs::path& errors,
                const Environment& environment = {}) {
        const std::string executable = (test::buildFolder() / "nonogram").string();
        pid_ = fork();
        if (pid_ == 0) {
            FILE* out = std::fopen(errors.c_str(), "w");
            if (out == nullptr || dup2(fileno(out), STDERR_FILENO) < 0 || chdir(startFolder.c_str()) != 0) {
                _exit(120);
            }
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            applyEnvironment(environment);
            defaultEndSignals();
            execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
            _exit(121);
        }
    }
    ~GameProcess() {
        if (!ended_) {
            waitEnd(0ms);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Waits until the game catches the signal itself (its handler is installed once the window
    // system is up); false when it never does within the bound or the game has ended.
    bool catches(int signal) const {
        const auto until = std::chrono::steady_clock::now() + kBound;
        const std::string statusFile = "/proc/" + std::to_string(pid_) + "/status";
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream lines(statusFile);
            std::string line;
            while (std::getline(lines, line)) {
                if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) {
                    return false;
                }
                if (line.rfind("SigCgt:", 0) == 0 && ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    std::optional<int> waitEnd(std::chrono::milliseconds bound = kBound) {
        ended_ = true;
        return ::waitEnd(pid_, bound);
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

class ProcessExit : public test::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        fs::create_directories(dataHome_);
    }

    fs::path saves() const { return dataHome_ / "Fastolm" / "QuillWren"; }
    fs::path errors() const { return dataHome_ / "stderr.txt"; }
};

TEST_F(ProcessExit, AQuitOrAnEndSignalSavesAndEndsWithStatusZero) {
    struct Case {
        const char* what;
        int signal;
    };
    for (const Case& end : {Case{"Ctrl-C: a quit event", SIGINT}, Case{"SIGTERM", SIGTERM},
                            Case{"SIGHUP: the terminal closed", SIGHUP}}) {
        SCOPED_TRACE(end.what);
        fs::remove_all(saves());
        GameProcess game(built_.folder(), dataHome_, errors());
        ASSERT_TRUE(game.catches(end.signal)) << readFile(errors());
        kill(game.pid(), end.signal);
        const std::optional<int> status = game.waitEnd();
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(describe(*status), "exit 0") << readFile(errors());
        // The settings are saved on the way out.
        EXPECT_TRUE(fs::exists(saves() / "game.xml"));
    }
}

TEST_F(ProcessExit, AFailedSetUpEndsWithAFailureStatusAndSaysWhatFailed) {
    struct Case {
        const char* what;
        std::function<fs::path()> start;  // the folder the game starts in
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"game.xml names an edition that editions.xml lacks",
         [this] {
             useEdition("pc_nowhere");
             return dataHome_ / "edition";
         },
         {"edition", "pc_nowhere", "data/share/main/other editions.xml"}},
        {"the trophies are missing (the set-up on the loader thread fails)",
         [this] {
             const fs::path start = copyResources("no_trophies");
             fs::remove(start / "Resources/data/share/main/other/trophies.xml");
             return start;
         },
         {"trophies", "data/share/main/other trophies.xml"}},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.what);
        GameProcess game(failure.start(), dataHome_, errors());
        const std::optional<int> status = game.waitEnd();
        ASSERT_TRUE(status.has_value()) << "still running";
        const std::string said = readFile(errors());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << describe(*status) << "\n" << said;
        EXPECT_NE(said.find("could not be set up"), std::string::npos) << said;
        for (const std::string& text : failure.said) {
            EXPECT_NE(said.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << said;
        }
    }
}

// The window closes while the loader thread still sets the game up, and the set-up then meets a
// document it cannot read: nothing may wait for a main loop that has already ended.
TEST_F(ProcessExit, AFatalLoadErrorAfterTheWindowClosedDuringLoadingStillEndsTheProcess) {
    const fs::path start = copyResources("short_window_list");
    const fs::path list = start / "Resources/data/share/main/other/windows.xml";
    const std::string text = readFile(list);
    std::ofstream(list, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
    for (const auto delay : {0ms, 200ms, 600ms}) {
        SCOPED_TRACE(std::to_string(delay.count()) + " ms after the window system is up");
        GameProcess game(start, dataHome_, errors());
        ASSERT_TRUE(game.catches(SIGTERM)) << readFile(errors());
        std::this_thread::sleep_for(delay);
        kill(game.pid(), SIGTERM);
        const std::optional<int> status = game.waitEnd();
        ASSERT_TRUE(status.has_value()) << "the process hangs";
        const std::string said = readFile(errors());
        EXPECT_EQ(describe(*status), "exit 255") << said;
        EXPECT_NE(said.find("data/share/main/other windows.xml"), std::string::npos) << said;
    }
}

// In a forked child: the game makes the profile "Rowan", writes a byte to `made` once it has, and
// plays on until something ends it; the child ends with the game's status (125 when stuck).
[[noreturn]] void makeAProfileAndPlayOn(int made) {
    test::GamePlayer player;
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.click(512, 480);
    player.waitShown("Players_EditBox");
    player.type("Rowan");
    player.click(392, 476);
    player.waitShown("Packs");
    player.act([made] {
        const char byte = 1;
        (void)!write(made, &byte, 1);
    });
    player.waitFor([] { return false; });
    const std::int32_t result = player.run();
    _exit(player.stuck() ? 125 : QEL::processExitStatus(result));
}

// A forked child plays the game and makes a profile; the parent then sends SIGHUP, as a closing
// terminal or a logout does.
TEST_F(ProcessExit, AProfileMadeBeforeSighupIsOnDiskAndTheStatusIsZero) {
    int made[2];
    ASSERT_EQ(pipe(made), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(made[0]);
        defaultEndSignals();
        makeAProfileAndPlayOn(made[1]);
    }
    close(made[1]);
    pollfd madeEnd{made[0], POLLIN, 0};
    const bool profileMade = poll(&madeEnd, 1, 240'000) == 1;
    close(made[0]);
    if (!profileMade) {
        waitEnd(child, 0ms);
        FAIL() << "the child never made its profile";
    }
    // Only the save on the way out can bring the players file back.
    fs::remove(saves() / "players.xml");
    fs::remove(saves() / "players.xml.bak");
    kill(child, SIGHUP);
    const std::optional<int> status = waitEnd(child, kBound);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_EQ(describe(*status), "exit 0");
    const std::string players = readFile(saves() / "players.xml");
    EXPECT_NE(players.find("Rowan"), std::string::npos) << players;
}

// The boxes of a start that fails, really up on a virtual display: each waits for its OK, and an
// end signal or the main window's close (a window manager's close button, a logout) ends that wait
// at once, the box with it, and the process with the status of its failure.
TEST_F(ProcessExit, AnEndSignalOrTheWindowsCloseEndsEachMessageBoxAtOnce) {
    if (!xvfbInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    }
    os::FileLock otherCopy;  // held by "another copy of the game"
    struct Box {
        const char* what;
        std::function<fs::path()> start;  // the folder the game starts in
        std::string caption;
        std::string status;
    };
    const std::vector<Box> boxes = {
        {"the game is already running",
         [&] {
             fs::create_directories(saves());
             EXPECT_EQ(otherCopy.lock((saves() / "game.lock").string()), os::FileLock::State::held);
             return built_.folder();
         },
         "Error", "exit 1"},
        {"the set-up fails (no such edition)",
         [&] {
             otherCopy.release();
             useEdition("pc_nowhere");
             return dataHome_ / "edition";
         },
         "Error", "exit 1"},
        {"a required file is cut short (windows.xml)",
         [&] {
             const fs::path start = copyResources("short_window_list");
             const fs::path list = start / "Resources/data/share/main/other/windows.xml";
             const std::string text = readFile(list);
             std::ofstream(list, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
             return start;
         },
         "data/share/main/other windows.xml", "exit 255"},
    };
    struct End {
        const char* what;
        int signal;  // 0: the main window's close
    };
    const End ends[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"the window's close", 0}};

    VirtualDisplay display;
    ASSERT_TRUE(display.up());
    DisplayLook look(display.name());
    ASSERT_TRUE(look.open());
    for (const Box& box : boxes) {
        const fs::path start = box.start();
        for (const End& end : ends) {
            SCOPED_TRACE(std::string(box.what) + ", ended by " + end.what);
            GameProcess game(start, dataHome_, errors(), display.gameEnvironment());
            const long pid = game.pid();
            const auto isBox = [&](const DisplayLook::TopWindow& window) {
                return window.viewable && window.name == box.caption && window.pid != pid;
            };
            const std::optional<DisplayLook::TopWindow> shown = look.waitFor(isBox);
            ASSERT_TRUE(shown.has_value()) << "no box \"" << box.caption << "\" came up:\n" << readFile(errors());
            if (end.signal != 0) {
                kill(game.pid(), end.signal);
            } else {
                const std::optional<DisplayLook::TopWindow> main =
                    look.waitFor([&](const DisplayLook::TopWindow& window) { return window.pid == pid; });
                ASSERT_TRUE(main.has_value()) << "the game has no window";
                look.askToClose(main->id);
            }
            const std::optional<int> status = game.waitEnd();
            ASSERT_TRUE(status.has_value()) << "the box still waits for its OK";
            EXPECT_EQ(describe(*status), box.status) << readFile(errors());
            // The box went with the wait.
            EXPECT_TRUE(waitUntil([&] {
                for (const DisplayLook::TopWindow& window : look.windows()) {
                    if (window.id == shown->id) {
                        return false;
                    }
                }
                return true;
            })) << "the box stays up";
        }
    }
}

// The game runs in a forked child on a virtual display and makes a profile; then its display
// connection goes, as when the X server ends or the window is killed as `xkill` does. The window
// system's library ends the process then: the profile is saved first, the status is a failure, and
// nothing faults on the way (the sanitizers would say so on stderr).
TEST_F(ProcessExit, ALostDisplaySavesTheProfileAndEndsWithAFailureNeverACrash) {
    if (!xvfbInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    }
    struct Cut {
        const char* what;
        bool killClient;  // else the X server ends
    };
    for (const Cut cut : {Cut{"the X server ends", false}, Cut{"the window is killed as xkill does", true}}) {
        SCOPED_TRACE(cut.what);
        fs::remove_all(saves());
        VirtualDisplay display;
        ASSERT_TRUE(display.up());
        int made[2];
        ASSERT_EQ(pipe(made), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(made[0]);
            FILE* out = std::fopen(errors().c_str(), "w");
            if (out == nullptr || dup2(fileno(out), STDERR_FILENO) < 0) {
                _exit(120);
            }
            defaultEndSignals();
            Environment environment = display.gameEnvironment();
            environment.emplace_back("QUELMAR_NO_DIALOGS", "1");
            applyEnvironment(environment);
            makeAProfileAndPlayOn(made[1]);
        }
        close(made[1]);
        pollfd madeEnd{made[0], POLLIN, 0};
        const bool profileMade = poll(&madeEnd, 1, 240'000) == 1;
        close(made[0]);
        if (!profileMade) {
            waitEnd(child, 0ms);
            FAIL() << "the child never made its profile:\n" << readFile(errors());
        }
        // Only a save on the way out can bring the players file back.
        fs::remove(saves() / "players.xml");
        fs::remove(saves() / "players.xml.bak");
        if (cut.killClient) {
            DisplayLook look(display.name());
            ASSERT_TRUE(look.open());
            const std::optional<DisplayLook::TopWindow> window =
                look.waitFor([&](const DisplayLook::TopWindow& top) { return top.pid == child; });
            ASSERT_TRUE(window.has_value()) << "the game has no window";
            look.killClient(window->id);
        } else {
            display.end();
        }
        const std::optional<int> status = waitEnd(child, kBound);
        ASSERT_TRUE(status.has_value()) << "still running";
        const std::string said = readFile(errors());
        EXPECT_EQ(describe(*status), "exit 1") << said;
        for (const char* fault : {"ERROR: AddressSanitizer", "runtime error", "SEGV"}) {
            EXPECT_EQ(said.find(fault), std::string::npos) << said;
        }
        const std::string players = readFile(saves() / "players.xml");
        EXPECT_NE(players.find("Rowan"), std::string::npos) << players;
    }
}

// scripts/play.sh on a machine without a display, started on the tree this test was built in (so
// that it neither installs nor builds), in a process group of its own as a terminal starts it. A
// Ctrl-C or a closed terminal signals that group: the game alone gets it, saves and ends with 0,
// and the script ends its virtual display after it and gives the game's status.
TEST_F(ProcessExit, TheHeadlessPlayScriptGivesCtrlCAndAHangUpToTheGameAlone) {
    if (!xvfbInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    }
    const char* source = std::getenv("QUELMAR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string script = (fs::path(source) / "scripts" / "play.sh").string();
    // The processes of the group and their names.
    const auto processesOf = [](pid_t group) {
        std::vector<std::pair<pid_t, std::string>> found;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            const std::size_t open = line.find('(');
            const std::size_t close = line.rfind(')');
            if (open == std::string::npos || close == std::string::npos) {
                continue;
            }
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            pid_t processGroup = 0;
            rest >> state >> parent >> processGroup;
            if (processGroup == group || parent == group) {
                found.emplace_back(static_cast<pid_t>(std::stol(name)), line.substr(open + 1, close - open - 1));
            }
        }
        return found;
    };
    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal == SIGINT ? "Ctrl-C" : "the terminal closed");
        fs::remove_all(saves());
        const pid_t player = fork();
        if (player == 0) {
            setpgid(0, 0);
            FILE* out = std::fopen(errors().c_str(), "w");
            if (out == nullptr || dup2(fileno(out), STDERR_FILENO) < 0 || dup2(fileno(out), STDOUT_FILENO) < 0) {
                _exit(120);
            }
            defaultEndSignals();
            applyEnvironment({{"DISPLAY", std::nullopt},
                              {"WAYLAND_DISPLAY", std::nullopt},
                              {"SDL_VIDEODRIVER", std::nullopt},
                              {"QUELMAR_GAME_DIR", test::buildFolder().string()},
                              {"XDG_DATA_HOME", dataHome_.string()}});
            execl("/bin/bash", "bash", script.c_str(), static_cast<char*>(nullptr));
            _exit(121);
        }
        setpgid(player, player);
        pid_t game = -1;
        pid_t xvfb = -1;
        // The game is up once it catches the signal; the virtual display is the script's child.
        const bool up = waitUntil([&] {
            for (const auto& [pid, name] : processesOf(player)) {
                if (name == "nonogram") {
                    game = pid;
                } else if (name == "Xvfb") {
                    xvfb = pid;
                }
            }
            if (game < 0) {
                return false;
            }
            std::ifstream status("/proc/" + std::to_string(game) + "/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("SigCgt:", 0) == 0) {
                    return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U) != 0;
                }
            }
            return false;
        });
        if (!up) {
            kill(-player, SIGKILL);
            waitEnd(player, kBound);
            FAIL() << "the game never came up:\n" << readFile(errors());
        }
        EXPECT_GT(xvfb, 0) << "no virtual display";
        kill(-player, signal);
        const std::optional<int> status = waitEnd(player, kBound);
        ASSERT_TRUE(status.has_value()) << "still running:\n" << readFile(errors());
        EXPECT_EQ(describe(*status), "exit 0") << readFile(errors());
        // The game saved on its way out.
        EXPECT_TRUE(fs::exists(saves() / "game.xml")) << readFile(errors());
        EXPECT_TRUE(fs::exists(saves() / "players.xml"));
        // Nothing of the run is left.
        if (xvfb > 0) {
            EXPECT_TRUE(waitUntil([&] { return kill(xvfb, 0) != 0; })) << "the virtual display stays";
        }
    }
}

}  // namespace
