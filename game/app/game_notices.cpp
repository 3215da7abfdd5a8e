// Saving and reading the profiles, and what the player is told about them: a notice window over
// the game, shown once loading has ended, one at a time.
#include "game/app/game.h"

#include "engine/core/text.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"

#include <cstdio>
#include <string>
#include <utility>

void gcGame::tellPlayer(const std::string& window, const std::wstring& text) {
    const std::lock_guard<std::mutex> lock(noticesLock_);
    notices_.emplace_back(window, text);
}

void gcGame::showNextNotice() {
    std::pair<std::string, std::wstring> notice;
    {
        const std::lock_guard<std::mutex> lock(noticesLock_);
        if (notices_.empty() || hub_->windows.findVisible(kSaveFailed) != nullptr ||
            hub_->windows.findVisible(kPlayersNotice) != nullptr) {
            return;
        }
        notice = std::move(notices_.front());
        notices_.pop_front();
    }
    auto* window = dynamic_cast<JCWindow_Confirm*>(hub_->windows.show(notice.first));
    if (window == nullptr || window->message == nullptr) {
        return;
    }
    QEL::JC_GUI_WLABEL& message = *window->message;
    message.loadResources();  // its glyphs measure the lines
    message.setPlainText(message.font.wrap(notice.second, kNoticeWidth));
}

namespace {

// The detail with every mention of the save folder left out: the notice names the folder once, and
// the file names that stay are short enough to read.
std::string withoutFolder(std::string detail, const std::string& folder) {
    if (folder.empty()) {
        return detail;
    }
    for (std::size_t at = detail.find(folder); at != std::string::npos; at = detail.find(folder, at)) {
        detail.erase(at, folder.size());
    }
    return detail;
}

}  // namespace

std::wstring gcGame::noticeText(const char* key, const std::string& detail, const std::string& folder) const {
    const std::wstring format = strings_->getWide(key);
    const std::wstring detailText = QEL::utf8ToWide(withoutFolder(detail, folder));
    const std::wstring folderText = QEL::utf8ToWide(folder);
    std::wstring text(format.size() + detailText.size() + folderText.size() + 1, L'\0');
    QEL::formatWide(text.data(), text.size(), format.c_str(), detailText, folderText);
    text.resize(std::char_traits<wchar_t>::length(text.c_str()));
    return text;
}

void gcGame::tellSaveFailure(const char* key, const std::string& folder, const std::string& reason) {
    if (!saveFailureTold_.exchange(true)) {
        tellPlayer(kSaveFailed, noticeText(key, reason, folder));
    }
}

void gcGame::saveAll() {
    hub_->packs.storeProgress(hub_->players.current());
    const std::string folder = context_.savePath();
    std::string problem = hub_->players.save(folder);  // logged there
    std::string settingsProblem;
    if (!context_.saveSettings(&settingsProblem) && problem.empty()) {
        problem = "game.xml was not saved: " + settingsProblem;
    }
    // Profiles that were never read are never saved, and the player heard why when they were not.
    if (!problem.empty() && hub_->players.playersRead()) {
        tellSaveFailure("save_failed_text", folder, problem);
    }
}

void gcGame::loadPlayers() {
    const std::string folder = context_.savePath();
    if (folder.empty()) {
        // Nothing is read or written through a relative path: it would be the Resources folder.
        tellSaveFailure("save_no_folder_text", folder, "no folder for saves is known");
        onPlayersLoaded(&hub_->players);
        return;
    }
    std::string message;
    if (!::loadPlayers(hub_->players, folder, systemWallClock(), &message, &templatePlayer_, &hub_->storeItems) &&
        !message.empty()) {
        std::fprintf(stderr, "players: %s\n", message.c_str());
    }
}
