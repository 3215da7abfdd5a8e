// Saving and reading the profiles, and what the player is told about them: a notice window over
// the game, shown once loading has ended, one at a time.
#include "game/app/game.h"

#include "engine/core/text.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

void gcGame::tellPlayer(const std::string& window, const std::wstring& text, const std::string& folder) {
    const std::lock_guard<std::mutex> lock(noticesLock_);
    notices_.push_back({window, text, folder});
}

namespace {

// The height of a label's text: its lines at the label's line height.
float textHeight(const QEL::JC_GUI_WLABEL& label) {
    const auto lines = label.text.empty() ? 0 : 1 + std::count(label.text.begin(), label.text.end(), L'\n');
    return static_cast<float>(lines) * static_cast<float>(label.font.lineHeight());
}

}  // namespace

void gcGame::showNextNotice() {
    Notice notice;
    {
        const std::lock_guard<std::mutex> lock(noticesLock_);
        if (notices_.empty() || hub_->windows.findVisible(kSaveFailed) != nullptr ||
            hub_->windows.findVisible(kPlayersNotice) != nullptr) {
            return;
        }
        notice = std::move(notices_.front());
        notices_.pop_front();
    }
    auto* window = dynamic_cast<JCWindow_Confirm*>(hub_->windows.show(notice.window));
    if (window == nullptr || window->message == nullptr) {
        return;
    }
    QEL::JC_GUI_WLABEL& message = *window->message;
    message.loadResources();  // its glyphs measure the lines
    message.setPlainText(message.font.wrap(notice.text, kNoticeWidth));
    auto* folder = window->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kNoticeFolderId);
    if (folder == nullptr) {
        return;
    }
    // The folder on a line of its own, broken at its slashes where it is longer than the card is
    // wide; the message and the folder stand together in the middle of the room the card has
    // between its title and its button.
    folder->loadResources();
    std::wstring folderText;
    if (!notice.folder.empty()) {
        const std::wstring format = strings_->getWide("save_folder");
        const std::wstring path = QEL::utf8ToWide(notice.folder);
        folderText.assign(format.size() + path.size() + 1, L'\0');
        QEL::formatWide(folderText.data(), folderText.size(), format.c_str(), path);
        folderText.resize(std::char_traits<wchar_t>::length(folderText.c_str()));
        folderText = folder->font.wrap(folderText, kNoticeWidth);
    }
    folder->setPlainText(folderText);
    const float gap = folderText.empty() ? 0.0f : 14.0f;
    const float top = kNoticeMiddle - (textHeight(message) + gap + textHeight(*folder)) / 2.0f;
    message.setPosition(message.transform->position.x, top + textHeight(message) / 2.0f, 0.0f);
    folder->setPosition(folder->transform->position.x, top + textHeight(message) + gap + textHeight(*folder) / 2.0f,
                        0.0f);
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
        tellPlayer(kSaveFailed, noticeText(key, reason, folder), folder);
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
