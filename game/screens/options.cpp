// The options window.
#include "game/screens/options.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/checkbox.h"
#include "engine/ui/label.h"
#include "engine/ui/simple_slider.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/screens/screens_context.h"

namespace {

// Room for "100%" and more.
constexpr std::size_t kValueCapacity = 16;

// A hidden widget is disabled too, so a hidden full-screen box cannot take clicks.
void showWidget(QEL::JC_GUI_OBJECT* widget, bool shown) {
    if (widget == nullptr) {
        return;
    }
    widget->setEnabled(shown);
    widget->setVisibleTree(shown);
}

void showPercent(QEL::JC_GUI_WLABEL* label, const QEL::JC_GUI_SIMPLE_SLIDER* slider) {
    if (label == nullptr || slider == nullptr) {
        return;
    }
    // The slider value is a fraction: 0.5 rounds to 50 and 0.004 to 0; the label's own format
    // takes the number.
    label->showFormatted(kValueCapacity, static_cast<std::int32_t>(std::lround(slider->value * 100.0f)));
}

}  // namespace

gcWindow_Options::gcWindow_Options() = default;

gcWindow_Options::~gcWindow_Options() = default;

gcAppContext& gcWindow_Options::context() const { return screenContext(); }

void gcWindow_Options::postEvent(std::int32_t id) const {
    if (gcAppServices* services = context().services()) {
        services->events.post(id);
    }
}

void gcWindow_Options::onGuiLoaded(const pugi::xml_node&) {
    QEL::JC_GUI_OBJECT* root = gui->rootWidget;
    soundSlider_ = root->findWidget<QEL::JC_GUI_SIMPLE_SLIDER>(kSoundId);
    musicSlider_ = root->findWidget<QEL::JC_GUI_SIMPLE_SLIDER>(kMusicId);
    fullscreenBox_ = root->findWidget<QEL::JC_GUI_CHECKBOX_INTERFACE>(kFullscreenId);
    cursorBox_ = root->findWidget<QEL::JC_GUI_CHECKBOX_INTERFACE>(kGameCursorId);
    // Defaults for a window shown without a profile; onBeforeShow overwrites the sliders from the
    // profile when there is one.
    for (QEL::JC_GUI_SIMPLE_SLIDER* slider : {soundSlider_, musicSlider_}) {
        if (slider != nullptr) {
            slider->setValue(0.5f);
        }
    }
    if (fullscreenBox_ != nullptr) {
        fullscreenBox_->setChecked(false, true);
    }
    if (cursorBox_ != nullptr) {
        cursorBox_->setChecked(true, true);
    }
    // The value labels take their format at the first show, once the manager has localised them.
}

void gcWindow_Options::onBeforeShow() {
    gcAppServices* services = context().services();
    // A current player that is not a gcPlayer counts as none: then only the labels are refreshed
    // and no copy is taken, and restore, takeVolume and the full-screen and cursor handlers do
    // nothing.
    player = services != nullptr ? dynamic_cast<gcPlayer*>(services->players.current()) : nullptr;
    if (player == nullptr) {
        showVolumeValues();
        return;
    }
    // A fresh copy at every show, so cancel goes back to the values as they were when this show
    // began.
    savedPlayer = std::make_unique<gcPlayer>(*player);
    savedFullscreen = context().fullscreen();
    if (musicSlider_ != nullptr) {
        musicSlider_->setValue(player->musicVolume());
    }
    if (soundSlider_ != nullptr) {
        soundSlider_->setValue(player->soundVolume());
    }
    showVolumeValues();
    // On the mobile platforms the cursor and full-screen boxes keep the state onGuiLoaded gave
    // them.
    if (context().isMobilePlatform()) {
        return;
    }
    if (cursorBox_ != nullptr) {
        cursorBox_->setChecked(player->gameCursor(), true);
    }
    // Either side short is enough: a desktop of 1280 by 720 hides and disables the box and its
    // label, since 720 is below 768.
    const bool smallDesktop = QEL::gEngineCallbacks.desktopWidth < kMinimumDesktopWidth ||
                              QEL::gEngineCallbacks.desktopHeight < kMinimumDesktopHeight;
    showWidget(fullscreenBox_, !smallDesktop);
    showWidget(gui->rootWidget->findById(kFullscreenLabelId), !smallDesktop);
    if (!smallDesktop && fullscreenBox_ != nullptr) {
        fullscreenBox_->setChecked(savedFullscreen, true);
    }
}

std::int32_t gcWindow_Options::onButtonClicked(std::int32_t id) {
    switch (id) {
        case kOkId:
            // The changes were already applied; OK only saves them. Without a game nothing is
            // saved, but the window still closes.
            if (gcGame* game = screenGame()) {
                game->saveAll();
            }
            hide(false);
            break;
        case kCancelId:
            // The copy's values go back and are applied again before the window closes.
            restore();
            hide(false);
            break;
        case kHelpId:
            hide(false);
            if (manager != nullptr) {
                manager->show(kHelpWindow, false);
            }
            break;
        case kCreditsId:
            if (manager != nullptr) {
                if (JCWindow* credits = manager->show(kCreditsWindow, false)) {
                    // The closure is bound to the credits window itself, so closeCredits receives
                    // that window as its first argument.
                    credits->closures.onClick = Closure<void(std::int32_t)>(credits, &gcWindow_Options::closeCredits);
                }
            }
            break;
        case kFullscreenId:
            if (player != nullptr && fullscreenBox_ != nullptr) {
                // The box's new state goes straight into the configuration; savedFullscreen keeps
                // the old one for cancel.
                context().setFullscreen(fullscreenBox_->isChecked());
                postEvent(kVideoModeEvent);
            }
            break;
        case kGameCursorId:
            if (player != nullptr && cursorBox_ != nullptr) {
                player->setGameCursor(cursorBox_->isChecked());
                postEvent(kCursorEvent);
            }
            break;
        case kSoundId:
        case kMusicId:
            // A click on a slider applies its value just as a drag does.
            takeVolume(id);
            break;
        default:
            break;
    }
    return 0;
}

QEL::JS_GUI_EVENT* gcWindow_Options::onMouseMove() {
    QEL::JS_GUI_EVENT* event = JCWindow::onMouseMove();
    // Only events of the two sliders apply a volume; the event goes back to the caller unchanged.
    if (event != nullptr && (event->id == kSoundId || event->id == kMusicId)) {
        takeVolume(event->id);
    }
    return event;
}

void gcWindow_Options::takeVolume(std::int32_t sliderId) {
    // The labels are refreshed first, so they follow the slider even without a profile.
    showVolumeValues();
    const QEL::JC_GUI_SIMPLE_SLIDER* slider = sliderId == kSoundId ? soundSlider_ : musicSlider_;
    if (player == nullptr || slider == nullptr) {
        return;
    }
    if (sliderId == kSoundId) {
        player->setSoundVolume(slider->value);
        postEvent(kSoundEvent);
    } else {
        player->setMusicVolume(slider->value);
        postEvent(kMusicEvent);
    }
}

void gcWindow_Options::restore() {
    if (player == nullptr || savedPlayer == nullptr) {
        return;
    }
    gcGame* game = screenGame();
    // The cursor and window mode were never taken from the profile on the mobile platforms, so
    // only the volumes are restored there.
    const bool desktop = !context().isMobilePlatform();
    if (desktop) {
        player->setGameCursor(savedPlayer->gameCursor());
        context().setFullscreen(savedFullscreen);
    }
    player->setMusicVolume(savedPlayer->musicVolume());
    player->setSoundVolume(savedPlayer->soundVolume());
    // The changes were applied while they were made: what is put back is applied again the same
    // way, by the game's own handlers, without posting the events.
    if (game != nullptr) {
        if (desktop) {
            game->applyCursor();
            game->applyVideoMode();
        }
        game->applyMusicVolume();
        game->applySoundVolume();
    }
}

void gcWindow_Options::showVolumeValues() {
    QEL::JC_GUI_OBJECT* root = gui->rootWidget;
    showPercent(root->findWidget<QEL::JC_GUI_WLABEL>(kSoundValueId), soundSlider_);
    showPercent(root->findWidget<QEL::JC_GUI_WLABEL>(kMusicValueId), musicSlider_);
}

void gcWindow_Options::closeCredits(void* credits, std::int32_t id) {
    // Only widget 1 of the credits window closes it; every other click is ignored.
    if (id == 1) {
        static_cast<JCWindow*>(credits)->hide(false);
    }
}
