// The puzzle screen's scoring: money for opened filled cells, hints earned while the picture
// fills, errors counted per finished run, the hint's flight, and the end of a level.

#include "game/play/gameplay.h"

#include "engine/core/engine.h"
#include "engine/core/property_map.h"
#include "engine/graphics/animators.h"
#include "engine/graphics/bots.h"
#include "engine/platform/sound_groups.h"
#include "engine/platform/sound_manager.h"
#include "game/play/effect_bots.h"

#include <algorithm>

namespace {

// Counts the cells of a finished run whose `right` flag is false; a null list counts 0.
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

// Keeps the level result and the frame's shown score in step, so every money change goes through
// here except the bonus coin, whose shown score rises only when the coin lands.
void gcGameplay::addMoney(std::int32_t amount) {
    result_.levelMoney += amount;
    if (frame_ != nullptr) {
        frame_->setShownScore(frame_->shownScore() + amount);
    }
}

// A null cell or a cell that is not filled only plays the empty-tile sound and earns nothing; a
// filled cell pays `sunimeOne`, may start a bonus coin, and may earn a hint.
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
    // A hint is earned each time the solved fraction passes the next step of (earned + 1) /
    // (maxHints + 1). With maxHints 4 the thresholds are above 0.2, 0.4, 0.6 and 0.8, and no more
    // are earned once `hints` reaches 4.
    const auto maxHints = static_cast<std::uint32_t>(rules_.maxHints);
    const auto hints = static_cast<std::uint32_t>(result_.hints);
    const auto earned = static_cast<std::uint32_t>(result_.hintsEarned);
    if (hints < maxHints &&
        board_.solvedFraction() > 1.0f / static_cast<float>(maxHints + 1) * static_cast<float>(earned + 1)) {
        // With `inapp` set the counters stay as they are and the HUD is only told the current
        // count again.
        if (!result_.inapp) {
            ++result_.hintsEarned;
            ++result_.hints;
        }
        if (controls_ != nullptr) {
            controls_->setHintCount(result_.hints);
        }
    }
}

// Outside tutorial packs a filled cell reported as wrong still pays `sunimeOne`; an empty one pays
// nothing.
void gcGameplay::onCellWrong(gcElement* cell) {
    playSound("errorclick");
    if (!isTutorialPack() && cell != nullptr && cell->type == GEElement::FILLED) {
        addMoney(rules_.sunimeOne);
    }
}

// Wins only when the whole picture is open.
void gcGameplay::onAllRight(const gcCellList*) {
    if (board_.solvedFraction() >= 1.0f) {
        endLevel(true);
    }
}

// Errors count only outside tutorial packs. The loss check comes before the win check, so a run
// that both reaches the limit and fills the picture loses.
void gcGameplay::onSomeWrong(const gcCellList* cells) {
    const bool tutorial = isTutorialPack();
    if (!tutorial) {
        result_.errors += wrongCells(cells);
    }
    // With the default limit of 6, the run that brings the count to 6 or more ends the level as a
    // loss.
    if (result_.errors >= rules_.errorsAllowed) {
        endLevel(false);
    } else if (!tutorial && board_.solvedFraction() >= 1.0f) {
        endLevel(true);
    }
}

// Takes back the errors of the undone run, but never below 0.
void gcGameplay::onUndo(const gcCellList* cells) {
    if (isTutorialPack()) {
        return;
    }
    // A second chance may have set the errors to 0 before the run is undone.
    result_.errors = std::max(0, result_.errors - wrongCells(cells));
}

// `ended_` makes every later call a no-op until grantSecondChance clears it, so a win and a loss
// cannot both run.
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

// Clears `ended_` before anything else, so that the endLevel call below can still end the level.
void gcGameplay::grantSecondChance() {
    ended_ = false;
    inputBlocked_ = false;
    if (frame_ != nullptr) {
        frame_->clearErrorMarks();
        frame_->setErrorCount(0);
    }
    resume();
    result_.errors = 0;
    // A board that was already full when the level was lost wins at once.
    if (board_.solvedFraction() >= 1.0f) {
        endLevel(true);
    }
}

bool gcGameplay::canRefillHints() const {
    // Without a current profile there is nothing to refill.
    const gcGameplayPlayer* current = player();
    // Where the store freezes the hint count a refill would add nothing: it is not for sale there.
    return current != nullptr && !result_.inapp && result_.hints == 0 && current->item("hint_start") > 0;
}


// ---------------------------------------------------------------------------------- bonus cells

void gcGameplay::playBonusEffect(gcElement* cell) {
    // Builds a three-step sequence and pushes it into `effects_`, where updateEffects drives it
    // and deletes it when it is done. The coin itself goes into `flyingBonuses_`, which
    // removeBonusEffect deletes.
    auto* sequence = new QEL::G_EFFECT_T<GG_EFFECT_BONUS*>();
    effects_.push_back(sequence);
    // Each coin is a copy of the template and takes its own texture hold; releaseEffectResources
    // lets go of it again.
    auto* bonus = new GG_EFFECT_BONUS(bonusTemplate_);
    bonus->particles.acquireTexture();
    bonus->animation.acquireTexture();
    bonus->animation.transform->position = cell->transform.position;
    playFromStart(bonus->animation);
    flyingBonuses_.push_back(bonus);

    // The coin plays once on the cell, then starts its trail.
    sequence->addCallbackStep(
        QEL::G_EFFECT_T<GG_EFFECT_BONUS*>::Callback(nullptr, [](void*, GG_EFFECT_BONUS* effect) { effect->startTrail(); }),
        bonus);
    const float fps = bonus->animation.fps;
    // The first step waits one pass of the animation: 12 frames at 24 fps sleeps 0.5 s, and an fps
    // of 0 gives no wait.
    const float playTime = fps != 0.0f ? static_cast<float>(bonus->animation.frameCount()) / fps : 0.0f;
    sequence->backStep().add(new QEL::JC_BOT_SLEEP(playTime));

    // It flies to the end position and becomes the amount.
    sequence->addCallbackStep(QEL::G_EFFECT_T<GG_EFFECT_BONUS*>::Callback(this,
                                                                           [](void* self, GG_EFFECT_BONUS* effect) {
                                                                               auto* gameplay = static_cast<gcGameplay*>(self);
                                                                               // The amount is read from the rules when the coin
                                                                               // arrives, so the shown score rises only then, while
                                                                               // `levelMoney` is raised at once below.
                                                                               const std::int32_t amount = gameplay->rules_.sunimeBonus;
                                                                               effect->setAmount(amount);
                                                                               if (gameplay->frame_ != nullptr) {
                                                                                   gameplay->frame_->setShownScore(
                                                                                       gameplay->frame_->shownScore() + amount);
                                                                               }
                                                                           }),
                              bonus);
    const QEL::JS_VECTOR3& centre = cell->transform.position;
    // The quadratic curve's control point sits straight above or below the cell by `deflection`,
    // so the coin arcs toward the shared end position at `speed`.
    const QEL::JS_VECTOR3 control{centre.x, centre.y + static_cast<float>(GG_EFFECT_BONUS::deflection), 0.0f};
    const QEL::JS_VECTOR3 end{GG_EFFECT_BONUS::endPosition.x, GG_EFFECT_BONUS::endPosition.y, 0.0f};
    sequence->backStep().add(
        new QEL::JC_BOT_MOVE_QUADBEZIER(bonus->animation.transform, control, end, 0.0f, GG_EFFECT_BONUS::speed, 0.0f));

    // The amount drifts away and fades, then the effect goes.
    sequence->addCallbackStep(QEL::G_EFFECT_T<GG_EFFECT_BONUS*>::Callback::member<&gcGameplay::removeBonusEffect>(this),
                              bonus);
    sequence->backStep().add(new QEL::JC_BOT_MOVE_ON(&bonus->textTransform, GG_EFFECT_BONUS::textEndOffset.x,
                                                     GG_EFFECT_BONUS::textEndOffset.y, GG_EFFECT_BONUS::textTime, 0.0f));
    sequence->backStep().add(new QEL::JC_BOT_COLOR_JS(&bonus->textStyle.color, GG_EFFECT_BONUS::textTime, 0x00FFFFFF, 0.0f));

    // Credits the result now and not through addMoney, because the frame's score is raised by the
    // arrival callback instead.
    result_.levelMoney += rules_.sunimeBonus;
}

// Deletes only a coin still listed, so a second call for the same coin does nothing. The sequence
// itself is left for updateEffects to delete.
void gcGameplay::removeBonusEffect(GG_EFFECT_BONUS* bonus) {
    const auto found = std::find(flyingBonuses_.begin(), flyingBonuses_.end(), bonus);
    if (found != flyingBonuses_.end()) {
        flyingBonuses_.erase(found);
        delete bonus;
    }
}

// ----------------------------------------------------------------------------------------- hints

void gcGameplay::useHint() {
    // With no closed filled cell left, no hint is spent and nothing flies.
    gcElement* cell = board_.randomClosedCell();
    if (cell == nullptr) {
        return;
    }
    events_.post(23);
    // Input stays blocked until onHintArrived, unless the level ends first.
    inputBlocked_ = true;
    QEL::G_ANIMATION& hint = hintAnimation();
    // The animation's position on the first use becomes the start of every later flight, because a
    // flight leaves the animation at its target cell.
    if (!hintStartSet_) {
        hintStartSet_ = true;
        hintStart_ = {hint.transform->position.x, hint.transform->position.y};
    }
    // Resets the vertex colours that onHintArrived changes when a flight lands.
    for (QEL::JS_VERTEX& vertex : hint.vertexArray()) {
        vertex.color = 0xFFFFFFFF;
    }
    hint.transform->position = {hintStart_.x, hintStart_.y, 0.0f};

    auto* flight = new QEL::G_EFFECT_T<gcElement*>();
    flight->addCallbackStep(QEL::G_EFFECT_T<gcElement*>::Callback::member<&gcGameplay::onHintArrived>(this), cell);
    const QEL::JS_VECTOR3 target = cell->transform.position;
    const float dx = target.x - hintStart_.x;
    const float dy = target.y - hintStart_.y;
    // The cubic curve's inner points lie at one third and two thirds of the way, shifted
    // vertically by the deflections. For a start of (100, 500), a target of (400, 200) and
    // deflection1 -50, p1 is (199, 351).
    const QEL::JS_VECTOR3 p1{hintStart_.x + 0.33f * dx, hintStart_.y + 0.33f * dy + static_cast<float>(deflection1_), 0.0f};
    const QEL::JS_VECTOR3 p2{hintStart_.x + 0.66f * dx, hintStart_.y + 0.66f * dy + static_cast<float>(deflection2_), 0.0f};
    flight->backStep().add(new QEL::JC_BOT_MOVE_CUBEBEZIER(hint.transform, p1, p2, {target.x, target.y, 0.0f}, 0.0f,
                                                           hintSpeed_, 0.0f));

    placeParticleArea(followParticles_.system, -500.0f, -500.0f);
    QEL::JC_PARTICLE_SYSTEM& trail = followParticles_.system;
    trail.emitting = true;
    // The trail's area is placed far away here; drawEffects moves it onto the hint on each draw.
    // The accumulator is primed with a full interval before emit().
    trail.accumulator = trail.emissionInterval;
    trail.emit();

    effects_.push_back(flight);
    hintFlights_.push_back(flight);
    playFromStart(hint);

    // A hint is counted only when one is left and `inapp` is unset; otherwise the flight still
    // runs without spending anything.
    if (!result_.inapp && result_.hints != 0) {
        ++result_.hintsUsed;
        --result_.hints;
    }
    if (controls_ != nullptr) {
        controls_->setHintCount(result_.hints);
    }
}

void gcGameplay::onHintArrived(gcElement* cell) {
    // A level that ended while the hint flew keeps its input blocked.
    if (!ended_) {
        inputBlocked_ = false;
    }
    QEL::G_ANIMATION& hint = hintAnimation();
    // A 0.5 s burst plays where the hint landed, and the trail stops.
    placeParticleArea(finishParticles_.system, hint.transform->position.x, hint.transform->position.y);
    finishParticles_.system.emissionTimeLeft = 0.5f;
    finishParticles_.system.emitting = true;
    followParticles_.system.emitting = false;
    for (QEL::JS_VERTEX& vertex : hint.vertexArray()) {
        vertex.color = 0x00FFFFFF;
    }
    // The board opens the cell as if the player had opened it.
    board_.openCell(cell->pos());
    if (gcGameplayPlayer* current = player()) {
        current->addStatistic("hint_use", 1);
        if (links_.game != nullptr) {
            // The profile's running "hint_use" statistic is read back as a float and handed to the
            // hint trophy as an unsigned count.
            links_.game->updateHintTrophy(static_cast<std::uint32_t>(current->statistic("hint_use")));
        }
    }
    events_.post(24, true);
    // Any selection in progress is dropped so that it does not span the cell just opened.
    if (!board_.selection().empty()) {
        board_.resetSelection(true);
    }
}

// ------------------------------------------------------------------------------------- level end

void gcGameplay::onLevelWin() {
    // Input stays blocked for the rest of the level.
    inputBlocked_ = true;
    const JCProperty* endTime = settings_.effects.find("end_level_time");
    const float endLevelTime = endTime != nullptr ? endTime->floatValue() : 0.0f;
    board_.effectBots().add(new gcBot_ElementsEffect_Line(board_.cells(gcProcess::SOLUTION),
                                                          settings_.animation("end_level"), endLevelTime, 0.0f));
    // The finish window is queued 3 s after the end-level line effect's time; a missing
    // "end_level_time" counts as 0.
    auto* finish = new JCBot_Tick(0.0f, endLevelTime + 3.0f);
    finish->completion.userWord = reinterpret_cast<std::intptr_t>(this);
    finish->completion.function = [](std::intptr_t self) {
        reinterpret_cast<gcGameplay*>(self)->showFinishWindow();
        return 0;
    };
    bots_.add(finish);

    gcGameplayPlayer* current = player();
    JCSoundGroup* music = links_.sounds != nullptr ? links_.sounds->find("music") : nullptr;
    // Music above volume 10 is lowered to 10 for the length of the "levelwin" sound, then set back
    // to the profile's volume. A missing sound makes the restore tick last 0.
    if (current != nullptr && current->musicVolume() > 10.0f) {
        if (music != nullptr) {
            music->setVolume(10.0f);
        }
        float jingle = 0.0f;
        JCSoundGroup* sounds = links_.sounds != nullptr ? links_.sounds->find("sounds") : nullptr;
        JCSoundEntry* entry = sounds != nullptr ? sounds->find("levelwin") : nullptr;
        if (entry != nullptr && entry->sound != nullptr) {
            jingle = static_cast<float>(entry->sound->length());
        }
        auto* restore = new JCBot_Tick(0.0f, jingle);
        restore->completion.userWord = reinterpret_cast<std::intptr_t>(this);
        restore->completion.function = [](std::intptr_t self) {
            reinterpret_cast<gcGameplay*>(self)->restoreMusicVolume();
            return 0;
        };
        bots_.add(restore);
        musicDucked_ = true;
    }
    playSound("levelwin");

    const bool tutorial = isTutorialPack();
    if (current != nullptr) {
        // The streak statistics and the best time change only outside tutorial packs, but the
        // level money reaches the profile in every pack.
        if (!tutorial) {
            if (result_.hintsUsed > 0) {
                current->setStatistic("without_hint_in_row", 0.0f);
            } else {
                current->addStatistic("without_hint_in_row", 1);
            }
            if (result_.errors > 0) {
                current->setStatistic("without_error_in_row", 0.0f);
            } else {
                current->addStatistic("without_error_in_row", 1);
            }
            current->setStatistic("fail_level_in_row", 0.0f);
            if (result_.levelTime < current->statistic("level_time_min")) {
                current->setStatistic("level_time_min", result_.levelTime);
            }
        }
        current->addStatistic("money", result_.levelMoney);
    }

    JCPropertyMap* level = links_.progress != nullptr ? links_.progress->currentLevel() : nullptr;
    if (level != nullptr) {
        // 0 errors give 3 stars, 1 gives 2, and more give 1. A stored count is only ever raised.
        const std::int32_t stars = result_.errors == 0 ? 3 : (result_.errors == 1 ? 2 : 1);
        const JCProperty* stored = level->find("stars");
        if (stored == nullptr || stored->intValue() < stars) {
            level->setInt("stars", stars);
        }
        // A stored time is only ever lowered; a level without a "time" entry gets none here.
        const JCProperty* time = level->find("time");
        if (time != nullptr && time->floatValue() > result_.levelTime) {
            level->setFloat("time", result_.levelTime);
        }
        openNext(*level);
    }

    const std::string window = tutorial ? "Tutorial_Finish" : "GP_Finish";
    if (links_.screens != nullptr) {
        // The finish window keeps a pointer to `result_`, so the result must stay as it is while
        // that window can read it.
        links_.screens->showResult(window, &result_);
    }
    if (links_.game != nullptr) {
        // Saves after the stars, times, opened levels and packs are all written.
        links_.game->saveAll();
    }
}

// Needs a non-null `progress` link, which onLevelWin ensures before calling. A level without
// "number" reads 0.
void gcGameplay::openNext(JCPropertyMap& level) {
    gcGameplayProgress* progress = links_.progress;
    const JCProperty* numberProperty = level.find("number");
    const std::int32_t number = numberProperty != nullptr ? numberProperty->intValue() : 0;
    // The level is the pack's last when its number equals the pack's level count, for example
    // number 10 of 10; only a level before that opens the next one.
    const bool lastLevel = number == progress->levelCount();
    if (!lastLevel) {
        if (JCPropertyMap* next = progress->nextLevel()) {
            next->setBool("is_open", true);
        }
    }
    const auto editionNumber = [this](const char* key) {
        const JCProperty* value = links_.edition != nullptr ? links_.edition->find(key) : nullptr;
        return value != nullptr ? value->intValue() : 0;
    };
    const bool free = editionNumber("free") != 0;
    // With the star logic every normal pack gets the total stars; otherwise the next pack and its
    // first level open only after the last level. In a "free" edition packs open without being
    // unlocked.
    if (editionNumber("pack_logic_stars") != 0) {
        for (JCPropertyMap* pack : progress->openPacksWithStars(progress->normalPackStars())) {
            if (!free) {
                pack->setBool("is_lock", false);
            }
        }
    } else if (lastLevel) {
        if (JCPropertyMap* pack = progress->nextPack()) {
            pack->setBool("is_open", true);
            if (!free) {
                pack->setBool("is_lock", false);
            }
            if (JCPropertyMap* first = progress->nextPackFirstLevel()) {
                first->setBool("is_open", true);
            }
        }
    }
}

// Runs from the win's tick and picks the same window that onLevelWin filled.
void gcGameplay::showFinishWindow() {
    if (links_.game != nullptr) {
        links_.game->updateTrophies();
    }
    events_.post(6);
    if (links_.screens != nullptr) {
        links_.screens->enqueueWindow(isTutorialPack() ? "Tutorial_Finish" : "GP_Finish");
    }
}

// Sets the music back to the profile's volume, not to the volume it had before it was lowered.
void gcGameplay::restoreMusicVolume() {
    musicDucked_ = false;
    const gcGameplayPlayer* current = player();
    JCSoundGroup* music = links_.sounds != nullptr ? links_.sounds->find("music") : nullptr;
    if (current != nullptr && music != nullptr) {
        music->setVolume(current->musicVolume());
    }
}

void gcGameplay::onLevelLose() {
    playSound("levelloose");
    if (gcGameplayPlayer* current = player()) {
        current->addStatistic("fail_level_in_row", 1);
        current->setStatistic("without_error_in_row", 0.0f);
        current->setStatistic("without_hint_in_row", 0.0f);
    }
    // The life is taken before any offer, so a second chance or a restart comes after the loss is
    // already charged.
    if (links_.game != nullptr) {
        links_.game->loseLife();
    }
    // A shown second-chance offer takes over; its answers lead on to the restart or the level
    // list.
    if (offerSecondChance()) {
        return;
    }
    const gcGameplayPlayer* current = player();
    if (current != nullptr && current->hasLivesLeft()) {
        confirmOrLeave("Confirm_Restart_Finish", &gcGameplay::onRestartAnswer);
    } else {
        confirmOrLeave("confirm_restart_health_is_empty", &gcGameplay::onNoLivesAnswer);
    }
}

// The window opens after 2 s and pauses the game only when it is shown, but input is blocked from
// the moment it is accepted. The answer calls back into this controller.
bool gcGameplay::confirm(const std::string& name, void (gcGameplay::*answer)(std::int32_t)) {
    if (links_.screens == nullptr) {
        return false;
    }
    const bool shown = links_.screens->showConfirmation(
        name, [this] { pause(); }, 2.0f, [this, answer](std::int32_t value) { (this->*answer)(value); }, std::string());
    if (shown) {
        inputBlocked_ = true;
    }
    return shown;
}

void gcGameplay::confirmOrLeave(const std::string& name, void (gcGameplay::*answer)(std::int32_t)) {
    if (!confirm(name, answer)) {
        leave(false, false);
    }
}

// A second chance nobody sells (no such product, or too little money where money buys it) is not
// offered: its buy question could only lead back here.
bool gcGameplay::offerSecondChance() {
    // Without a game link the offer is still tried; it fails only when the window is missing.
    if (links_.game != nullptr && !links_.game->secondChanceExists()) {
        return false;
    }
    return confirm("Confirm_SecondChance", &gcGameplay::onSecondChanceAnswer);
}

// 1 restarts while lives are left, otherwise it asks the no-lives question; -1 asks whether to
// buy, with a price only when the product exists; any other answer leaves to the level list.
void gcGameplay::onSecondChanceAnswer(std::int32_t answer) {
    if (answer == 1) {
        const gcGameplayPlayer* current = player();
        if (current != nullptr && current->hasLivesLeft()) {
            restartLevel();
        } else {
            confirmOrLeave("confirm_restart_health_is_empty", &gcGameplay::onNoLivesAnswer);
        }
    } else if (answer == -1) {
        const bool product = links_.game != nullptr && links_.game->secondChanceExists();
        const bool shown =
            links_.screens != nullptr &&
            links_.screens->showConfirmation(
                "Confirm_SecondChanceBuy", nullptr, 0.0f,
                [this](std::int32_t value) { onSecondChanceBuyAnswer(value); },
                product ? links_.game->secondChancePrice() : std::string());
        if (!shown) {
            leave(false, false);
        }
    } else {
        leave(false, false);
    }
}

// A declined or unavailable purchase brings the second-chance offer back, and the level is left
// only when that offer cannot be shown. A purchase grants nothing here.
void gcGameplay::onSecondChanceBuyAnswer(std::int32_t answer) {
    if (answer == 1 && links_.game != nullptr && links_.game->secondChanceValid()) {
        links_.game->buySecondChance();
    } else if (!offerSecondChance()) {
        leave(false, false);
    }
}

void gcGameplay::onRestartAnswer(std::int32_t answer) {
    if (answer == 1) {
        restartLevel();
    } else {
        leave(false, false);
    }
}

// Yes leaves toward the shop, any other answer toward the level list.
void gcGameplay::onNoLivesAnswer(std::int32_t answer) { leave(false, answer == 1); }

// ------------------------------------------------------------------------------------- effects

void gcGameplay::updateEffects() {
    const float dt = QEL::gEngineCallbacks.frameTime;
    // Walks by index because a callback may add sequences to `effects_`; a finished sequence is
    // also dropped from `hintFlights_` before it is deleted.
    for (std::size_t i = 0; i < effects_.size();) {
        QEL::G_EFFECT_BASE* sequence = effects_[i];
        if (sequence->update()) {
            // The callback may have added sequences: find it again.
            std::erase(effects_, sequence);
            std::erase(hintFlights_, sequence);
            delete sequence;
        } else {
            ++i;
        }
    }
    // Particles and the hint animation advance every frame, even after their effects are done.
    finishParticles_.system.update();
    followParticles_.system.update();
    hintAnimation().update(dt);
    for (GG_EFFECT_BONUS* bonus : flyingBonuses_) {
        bonus->update(dt);
    }
}

void gcGameplay::drawEffects() {
    QEL::G_ANIMATION& hint = hintAnimation();
    // The hint, its burst and its trail are drawn only while the hint animation plays.
    if (hint.playing) {
        hint.draw();
        finishParticles_.system.draw();
        // The trail follows the hint by moving its area onto the hint before each draw.
        placeParticleArea(followParticles_.system, hint.transform->position.x, hint.transform->position.y);
        followParticles_.system.draw();
    }
    for (GG_EFFECT_BONUS* bonus : flyingBonuses_) {
        bonus->draw();
    }
}

// Pairs with releaseEffectResources; coins still in flight take their textures back too.
void gcGameplay::loadEffectResources() {
    finishParticles_.acquireTexture();
    followParticles_.acquireTexture();
    // The hint draws from the animation itself: it needs its texture too.
    hintAnimation().acquireTexture();
    for (GG_EFFECT_BONUS* bonus : flyingBonuses_) {
        bonus->acquireTextures();
    }
}

// Lets go of each hold that loadEffectResources took, including those of coins still in flight.
void gcGameplay::releaseEffectResources() {
    finishParticles_.releaseTexture();
    followParticles_.releaseTexture();
    hintAnimation().releaseTexture();
    for (GG_EFFECT_BONUS* bonus : flyingBonuses_) {
        bonus->releaseTextures();
    }
}
