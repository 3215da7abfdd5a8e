/*
 * Runs the loading screen shown while the loader routine works: the loader document supplies a
 * background, logo, animation and a list of timed splashes, each drawn over a solid backdrop. Each
 * update advances the animation, the fade bots and the splash timer; once the splashes are done,
 * the window manager takes over updating and drawing. isFinished waits for loading progress above
 * 99 and the last splash, then shows the fade window and reports finished only after that window's
 * onShown closure fires. The screen owns the backdrop and splash textures and frees them when
 * destroyed.
 */
#include "game/app/loader_screen.h"

#include <pugixml.hpp>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/records.h"
#include "engine/core/text.h"
#include "engine/graphics/animators.h"
#include "engine/os/files.h"
#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"

using namespace QEL;

namespace {

JC_RENDERER* renderer() { return gEngineCallbacks.renderer; }

// A texture of 2 x 2 texels, all of the colour 0xAARRGGBB; null without a renderer.
JS_TEXTURE* solidTexture(std::uint32_t argb) {
    // Four texels of one colour are written as R, G, B, A bytes taken from the ARGB word, encoded
    // as PNG and loaded through the renderer; a load that answers the default texture counts as
    // failure.
    JC_RENDERER* target = renderer();
    if (target == nullptr) {
        return nullptr;
    }
    os::Image image;
    image.width = 2;
    image.height = 2;
    for (int texel = 0; texel < 4; ++texel) {
        image.rgba.push_back(static_cast<std::uint8_t>(argb >> 16));
        image.rgba.push_back(static_cast<std::uint8_t>(argb >> 8));
        image.rgba.push_back(static_cast<std::uint8_t>(argb));
        image.rgba.push_back(static_cast<std::uint8_t>(argb >> 24));
    }
    const std::vector<std::uint8_t> bytes = os::encodePng(image);
    JS_TEXTURE* record = target->loadTextureFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return record != target->defaultTexture() ? record : nullptr;
}

}  // namespace

gcLoaderScreen::gcLoaderScreen(JCWindowManager& windows, JS_LOADER_ROUTINE routine)
    : JC_LOADER(routine), windows_(&windows) {
    animation.reset();
    load();
}

gcLoaderScreen::~gcLoaderScreen() {
    // The set-up may still run (the window was closed during loading): it must not outlive the
    // screen it reports to.
    stopThread();
    fadeBots.deleteAll();  // they point at the splashes
    JC_RENDERER* target = renderer();
    if (backTexture_ != nullptr) {
        // The sprite is pointed at the default texture before the backdrop texture is freed, so it
        // no longer refers to it.
        backSprite.setTexture(target != nullptr ? target->defaultTexture() : nullptr);
        if (target != nullptr) {
            target->freeTexture(backTexture_);
        }
        backTexture_ = nullptr;
    }
    for (JC_QUAD* splash : splashes) {
        if (target != nullptr) {
            target->freeTexture(splash->texture);  // refuses the default texture
        }
        splash->destroy();
    }
    splashes.clear();
}

void gcLoaderScreen::load() {
    JC_REPOSITORY* repository = gEngineObjects.repository;
    pugi::xml_document* document = repository != nullptr ? repository->acquireXml(kDocument) : nullptr;
    if (document == nullptr) {
        return;  // an empty screen: only the windows at the end
    }
    const pugi::xml_node root = document->document_element();
    background.load(root.child("background"));
    logo.load(root.child("logo"));
    if (const pugi::xml_node element = root.child("animation")) {
        animation.load(element);
    }
    const pugi::xml_node list = root.child("splashes");
    if (const pugi::xml_attribute time = list.attribute("time_per_splash")) {
        timePerSplash = readFloat(time.value());
    }
    if (const pugi::xml_attribute time = list.attribute("time_fade")) {
        fadeTime = readFloat(time.value());
    }
    if (const pugi::xml_attribute color = list.attribute("back_color")) {
        JS_COLOR parsed;
        parseColor(color.value(), parsed);
        // Only a back_color attribute creates the backdrop; without one, backTexture_ stays null.
        makeBackColor(parsed.value());
    }
    for (const pugi::xml_node element : list.children()) {
        if (element.type() == pugi::node_element) {
            loadSplash(element);
        }
    }
    repository->releaseXmlByHandle(document);
}

void gcLoaderScreen::makeBackColor(std::uint32_t argb) {
    backTexture_ = solidTexture(argb);
    if (backTexture_ == nullptr) {
        return;
    }
    const JS_APP_SETTINGS& settings = appSettings();
    backSprite.setTexture(backTexture_);
    // The backdrop covers the whole screen size and is placed at the screen's centre.
    backSprite.setSize(static_cast<float>(settings.width), static_cast<float>(settings.height));
    backSprite.setHotSpot(0.0f, 0.0f, backSprite.anchor());
    backSprite.transform->position =
        JS_VECTOR3{static_cast<float>(settings.width) / 2.0f, static_cast<float>(settings.height) / 2.0f, 0.0f};
}

void gcLoaderScreen::loadSplash(const pugi::xml_node& element) {
    JC_RENDERER* target = renderer();
    const std::string file = element.child("FILE").child_value();
    // A splash is skipped without a renderer, without a FILE child, or when the file does not
    // exist.
    if (target == nullptr || file.empty() || !os::exists(file)) {
        return;
    }
    JS_TEXTURE* texture = target->loadTexture(file);
    if (texture == target->defaultTexture()) {
        return;  // there, but not a picture
    }
    auto* splash = new JC_QUAD(texture, nullptr);
    if (const pugi::xml_node pos = element.child("POS")) {
        JS_VECTOR2 position;
        position.parse(pos.child_value());
        splash->transform->position = JS_VECTOR3{position.x, position.y, 0.0f};
    }
    if (element.child("HOT_SPOT")) {
        // Any HOT_SPOT child, whatever its text, centres the splash's hot spot.
        splash->setHotSpot(0.0f, 0.0f, HS_MID);
    }
    splashes.push_back(splash);
}

bool gcLoaderScreen::start() {
    const bool started = JC_LOADER::start();
    // Playback starts at frame 0 for a reverse animation and at the last frame otherwise.
    animation.startPlayback(animation.isReverse() ? 0 : animation.frameCount() - 1);
    return started;
}

void gcLoaderScreen::update() {
    animation.update(gEngineCallbacks.frameTime);
    fadeBots.update();
    if (!splashesDone()) {
        splashTime += gEngineCallbacks.frameTime;
        // The timer sums frame times; reaching timePerSplash starts the fade of the current splash
        // and moves on to the next.
        if (splashTime >= timePerSplash) {
            nextSplash();
        }
    }
    if (splashesDone()) {
        windows_->update();
    }
}

bool gcLoaderScreen::skipSplash() {
    if (splashIndex < 0 || splashIndex >= splashCount()) {
        return false;
    }
    // The fade goes towards kFadedColor over fadeTime; the bot points at the splash, which is why
    // the destructor deletes the bots first.
    fadeBots.add(JC_BOT_COLOR::create(splashes[static_cast<std::size_t>(splashIndex)], fadeTime, kFadedColor, 0.0f));
    return true;
}

void gcLoaderScreen::nextSplash() {
    if (splashesDone()) {
        return;  // presses after the last splash change nothing
    }
    splashTime = 0.0f;
    skipSplash();
    // The index moves on at once; the fading splash stays in the list and is still drawn.
    ++splashIndex;
}

void gcLoaderScreen::draw() {
    if (splashesDone()) {
        windows_->draw();
    }
    background.draw();
    logo.draw();
    animation.draw();
    // Splashes are drawn last to first, each over the backdrop given that splash's alpha, so the
    // backdrop fades together with it.
    for (auto splash = splashes.rbegin(); splash != splashes.rend(); ++splash) {
        const std::uint32_t alpha = (*splash)->vertexArray()[0].color & 0xFF000000u;
        for (JS_VERTEX& vertex : backSprite.vertexArray()) {
            vertex.color = alpha | (vertex.color & 0x00FFFFFFu);
        }
        backSprite.draw();
        (*splash)->draw();
    }
}

bool gcLoaderScreen::isFinished() {
    // Until the fade window reports shown, each call with these conditions met calls show again; a
    // missing fade window ends loading at once.
    if (progress() > 99 && splashesDone() && !fadeShown) {
        JCWindow* fade = windows_->show(kFadeWindow, false);
        if (fade == nullptr) {
            return true;
        }
        fade->closures.onShown = Closure<void()>::member<&gcLoaderScreen::onFadeShown>(this);
    }
    return fadeShown;
}

void gcLoaderScreen::onFadeShown() {
    // Hides the fade window and clears the closure, so a later showing of that window no longer
    // reaches this screen.
    fadeShown = true;
    if (JCWindow* fade = windows_->findVisible(kFadeWindow)) {
        fade->hide(false);
        fade->closures.onShown = {};
    }
}
