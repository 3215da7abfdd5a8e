#include "engine/os/message_box.h"

#include "engine/os/wrap_lines.h"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace os {

namespace {

// Static initialisation runs on the process's main thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

bool usableVideoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// A box is shown by a process of its own: this program started again with the box in its
// environment. Its wait then leaves the main thread free to notice what ends the game while the box
// is up (an end signal, the main window's close); the box's process is then ended with it.
constexpr const char* kBoxIconVariable = "QUELMAR_MESSAGE_BOX";
constexpr const char* kBoxCaptionVariable = "QUELMAR_MESSAGE_BOX_CAPTION";
constexpr const char* kBoxTextVariable = "QUELMAR_MESSAGE_BOX_TEXT";

// The box's process: before anything of the program runs, it shows the box and ends, 0 when the
// box was shown (and answered), 1 when it could not be (the game then tries in its own process).
[[maybe_unused]] const bool boxProcess = [] {
    const char* icon = std::getenv(kBoxIconVariable);
    if (icon == nullptr) {
        return false;
    }
    const char* caption = std::getenv(kBoxCaptionVariable);
    const char* text = std::getenv(kBoxTextVariable);
    const int shown = SDL_ShowSimpleMessageBox(static_cast<Uint32>(std::strtoul(icon, nullptr, 10)),
                                               caption != nullptr ? caption : "", text != nullptr ? text : "",
                                               nullptr);
    _exit(shown == 0 ? 0 : 1);
}();

// The signals that end the game. While a box is up they are caught here (those not ignored), so
// that the box ends at once; afterwards the handler they had before gets them.
constexpr std::array<int, 3> kEndSignals = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t gEndSignal = 0;

void onEndSignal(int signal) {
    gEndSignal = signal;
}

class EndSignalsCaught {
public:
    EndSignalsCaught() {
        gEndSignal = 0;
        for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
            struct sigaction action {};
            action.sa_handler = &onEndSignal;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            caught_[i] = sigaction(kEndSignals[i], nullptr, &before_[i]) == 0 && before_[i].sa_handler != SIG_IGN &&
                         sigaction(kEndSignals[i], &action, nullptr) == 0;
        }
    }
    // The handlers come back; a signal that came meanwhile goes on to the one that had it (the
    // window system's: the game then ends as it always does on that signal). Under the default
    // action it goes no further: the box was the way out of a failure, and the caller ends the
    // process with that failure's status.
    ~EndSignalsCaught() {
        const int received = gEndSignal;
        for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
            if (caught_[i]) {
                sigaction(kEndSignals[i], &before_[i], nullptr);
            }
        }
        for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
            const bool handled = (before_[i].sa_flags & SA_SIGINFO) != 0 ||
                                 (before_[i].sa_handler != SIG_DFL && before_[i].sa_handler != SIG_IGN);
            if (caught_[i] && received == kEndSignals[i] && handled) {
                raise(received);
            }
        }
    }
    EndSignalsCaught(const EndSignalsCaught&) = delete;
    EndSignalsCaught& operator=(const EndSignalsCaught&) = delete;

    bool received() const { return gEndSignal != 0; }

private:
    std::array<struct sigaction, 3> before_{};
    std::array<bool, 3> caught_{};
};

// On the main thread with the window system up: the main window was asked to close, or the game to
// quit. The events stay queued for the game to answer.
bool quitQueued() {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
        return true;
    }
    std::array<SDL_Event, 64> events{};
    const int count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_PEEKEVENT,
                                     SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i) {
        if (events[static_cast<std::size_t>(i)].window.event == SDL_WINDOWEVENT_CLOSE) {
            return true;
        }
    }
    return false;
}

enum class BoxEnd { answered, ended, notStarted };

// Shows the box in its own process and waits for its OK, or for an end signal or (with
// `watchEvents`) a quit or close request; the box goes away with the wait.
BoxEnd showInOwnProcess(Uint32 icon, const std::string& caption, const std::string& text, bool watchEvents) {
    std::vector<std::string> settings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("QUELMAR_MESSAGE_BOX", 0) != 0) {
            settings.push_back(variable);
        }
    }
    settings.push_back(std::string(kBoxIconVariable) + "=" + std::to_string(icon));
    settings.push_back(std::string(kBoxCaptionVariable) + "=" + caption);
    settings.push_back(std::string(kBoxTextVariable) + "=" + text);
    std::vector<char*> environment;
    for (std::string& variable : settings) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::array<char*, 2> arguments = {program.data(), nullptr};

    // In a process group of its own, which also holds the window system's helper processes: the
    // whole group goes when the box is ended. Its signals are the defaults, none of them blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : kEndSignals) {
        sigaddset(&defaults, signal);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    EndSignalsCaught ends;
    pid_t box = -1;
    const int spawned = posix_spawn(&box, program.c_str(), nullptr, &attributes, arguments.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return BoxEnd::notStarted;
    }
    for (;;) {
        int status = 0;
        const pid_t waited = waitpid(box, &status, WNOHANG);
        if (waited == box || (waited < 0 && errno != EINTR)) {
            // Only a box that could not be shown there is tried again here.
            return waited == box && WIFEXITED(status) && WEXITSTATUS(status) != 0 ? BoxEnd::notStarted
                                                                                  : BoxEnd::answered;
        }
        if (ends.received() || (watchEvents && quitQueued())) {
            kill(-box, SIGKILL);
            while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
            }
            return BoxEnd::ended;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Uint32 iconFlag(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::information:
        return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::error:
        break;
    }
    return SDL_MESSAGEBOX_ERROR;
}

}  // namespace

std::string wrapMessageText(const std::string& text, std::size_t columns) {
    return wrapLines<char>(text, static_cast<std::int64_t>(columns), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u ? 0 : 1;  // a UTF-8 character counts once
    });
}

void showMessageBox(const std::string& caption, const std::string& text, void* parentWindow, MessageBoxIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);

    if (std::getenv("QUELMAR_NO_DIALOGS") != nullptr) {
        return;
    }
    const bool mainThread = std::this_thread::get_id() == mainThreadId;
    bool startedVideo = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // Only the main thread may start the video system.
        if (!mainThread || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return;
        }
        startedVideo = true;
    }
    if (usableVideoDriver()) {
        const std::string wrapped = wrapMessageText(text, kMessageColumns);
        // Only the main thread looks at the window system's events, and only while the game has it
        // started (a box before the window is shown while nothing else is).
        const BoxEnd end = showInOwnProcess(iconFlag(icon), caption, wrapped, mainThread && !startedVideo);
        if (end == BoxEnd::notStarted) {
            // No process of its own (or it could not show the box): the box in this one.
            SDL_Window* parent = mainThread ? static_cast<SDL_Window*>(parentWindow) : nullptr;
            if (SDL_ShowSimpleMessageBox(iconFlag(icon), caption.c_str(), wrapped.c_str(), parent) != 0) {
                std::fprintf(stderr, "(the message box could not be shown: %s)\n", SDL_GetError());
            }
        }
    }
    if (startedVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

}  // namespace os
