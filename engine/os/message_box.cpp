#include "engine/os/message_box.h"

#include "engine/os/wrap_lines.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace os {

namespace {

// Static initialisation runs on the process's main thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

bool usableVideoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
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
        SDL_Window* parent = mainThread ? static_cast<SDL_Window*>(parentWindow) : nullptr;
        if (SDL_ShowSimpleMessageBox(iconFlag(icon), caption.c_str(),
                                     wrapMessageText(text, kMessageColumns).c_str(), parent) != 0) {
            std::fprintf(stderr, "(the message box could not be shown: %s)\n", SDL_GetError());
        }
    }
    if (startedVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

}  // namespace os
