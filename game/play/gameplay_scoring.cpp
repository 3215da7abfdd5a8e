// The puzzle screen's scoring: money for opened filled cells, hints earned while the picture
// fills, errors counted per finished run, the hint's flight, and the end of a level.

#include "game/play/gameplay.h"

#include "engine/core/engine.h"
#include "engine/platform/sound_groups.h"

namespace {

std::int32_t wrongCells(const gcCellList* cells) {
    std::int32_t count = 0;
    if (cells != nullptr) {
        for (const gcElement* cell : *cells) {
            count += cell->right ? 0 : 1;
        }
    }
    return count;
}

}  // namespace

void gcGameplay::playSound(const char* name) {
    if (links_.sounds != nullptr) {
        links_.sounds->play(name);
    }
}

void gcGameplay::addMoney(std::int32_t amount) {
    result_.levelMoney += amount;
    if (frame_ != nullptr) {
        frame_->setShownScore(frame_->shownScore() + amount);
    }
}

void gcGameplay::onCellRight(gcElement* cell) {
    if (cell == nullptr || cell->type != GEElement::FILLED) {
        playSound("emptytileclick");
        return;
    }
    playSound("fulltileclick");
    addMoney(rules_.sunimeOne);
    if (cell->bonus) {
        playBonusEffect(cell);
    }
    const auto maxHints = static_cast<std::uint32_t>(rules_.maxHints);
    const auto hints = static_cast<std::uint32_t>(result_.hints);
    const auto earned = static_cast<std::uint32_t>(result_.hintsEarned);
    if (hints < maxHints &&
        board_.solvedFraction() > 1.0f / static_cast<float>(maxHints + 1) * static_cast<float>(earned + 1)) {
        if (!result_.inapp) {
            ++result_.hintsEarned;
            ++result_.hints;
        }
        if (controls_ != nullptr) {
            controls_->setHintCount(result_.hints);
        }
    }
}

void gcGameplay::onCellWrong(gcElement* cell) {
    playSound("errorclick");
    if (!isTutorialPack() && cell != nullptr && cell->type == GEElement::FILLED) {
        addMoney(rules_.sunimeOne);
    }
}

void gcGameplay::onAllRight(const gcCellList*) {
    if (board_.solvedFraction() >= 1.0f) {
        endLevel(true);
    }
}

void gcGameplay::onSomeWrong(const gcCellList* cells) {
    const bool tutorial = isTutorialPack();
    if (!tutorial) {
        result_.errors += wrongCells(cells);
    }
    if (result_.errors >= rules_.errorsAllowed) {
        endLevel(false);
    } else if (!tutorial && board_.solvedFraction() >= 1.0f) {
        endLevel(true);
    }
}

void gcGameplay::onUndo(const gcCellList* cells) {
    if (isTutorialPack()) {
        return;
    }
    // A second chance may have set the errors to 0 before the run is undone.
    result_.errors = std::max(0, result_.errors - wrongCells(cells));
}

void gcGameplay::endLevel(bool win) {
    if (ended_) {
        return;
    }
    ended_ = true;
    events_.post(5);
    if (win) {
        onLevelWin();
    } else {
        onLevelLose();
    }
}

void gcGameplay::grantSecondChance() {
    ended_ = false;
    inputBlocked_ = false;
    if (frame_ != nullptr) {
        frame_->clearErrorMarks();
        frame_->setErrorCount(0);
    }
    resume();
    result_.errors = 0;
    if (board_.solvedFraction() >= 1.0f) {
        endLevel(true);
    }
}

bool gcGameplay::canRefillHints() const {
    const gcGameplayPlayer* current = player();
    return current != nullptr && result_.hints == 0 && current->item("hint_start") > 0;
}

void gcGameplay::onLevelWin() { inputBlocked_ = true; }

void gcGameplay::onLevelLose() { playSound("levelloose"); }

void gcGameplay::playBonusEffect(gcElement*) { result_.levelMoney += rules_.sunimeBonus; }

void gcGameplay::useHint() {}

// ------------------------------------------------------------------------------------- effects

void gcGameplay::updateEffects() {
    const float dt = QEL::gEngineCallbacks.frameTime;
    finishParticles_.system.update();
    followParticles_.system.update();
    settings_.animation("hint").update(dt);
}

void gcGameplay::drawEffects() {
    QEL::G_ANIMATION& hint = settings_.animation("hint");
    if (hint.playing) {
        hint.draw();
        finishParticles_.system.draw();
        followParticles_.system.draw();
    }
}

void gcGameplay::loadEffectResources() {
    finishParticles_.acquireTexture();
    followParticles_.acquireTexture();
}

void gcGameplay::releaseEffectResources() {
    finishParticles_.releaseTexture();
    followParticles_.releaseTexture();
}
