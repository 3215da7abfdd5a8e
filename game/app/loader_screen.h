#pragma once
// The game's loading screen. While the loader thread runs the game's set-up, the main thread
// draws a background, a logo and a small animation, and shows the splash pictures one after
// another: each stays for its time (or until a key press) and then fades out over its back
// colour. Once every splash is done and the set-up has reported 100, the window
// "Fade_Transition" opens under cover of the screen; when it has fully opened, loading is over
// and the first game window opens while the fade closes again.
//
// Its look comes from "data/share/main/other screen_loading.xml":
//   <screen_loading>
//     <background>sprite</background>
//     <logo>sprite</logo>
//     <animation>sprite with an ANIMATION child</animation>
//     <splashes time_per_splash="2.0" time_fade="0.2" back_color="a r g b">
//       <splash><FILE>path of an image file under Resources</FILE><POS>x y</POS><HOT_SPOT/></splash>
//     </splashes>
//   </screen_loading>
// Without the document the screen is empty and loading still ends. Splash pictures are read
// straight from their files (not through the repository); a missing file is skipped.

#include <cstdint>
#include <vector>

#include "engine/core/base_object.h"
#include "engine/core/loader_thread.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/sprite.h"

class JCWindowManager;

class gcLoaderScreen : public QEL::JC_LOADER {
public:
    static constexpr const char* kDocument = "data/share/main/other screen_loading.xml";
    static constexpr const char* kFadeWindow = "Fade_Transition";
    // A splash fades towards this colour: white, fully transparent.
    static constexpr std::uint32_t kFadedColor = 0x00FFFFFFu;

    // Reads the screen's document. The window manager runs "Fade_Transition" at the end; the
    // routine is the set-up the loader thread runs once started.
    gcLoaderScreen(JCWindowManager& windows, QEL::JS_LOADER_ROUTINE routine);
    // Waits for a loader thread that still runs before anything of the screen goes away, then
    // destroys the back-colour and splash textures.
    ~gcLoaderScreen() override;

    // Starts the loader thread and restarts the animation. False when the thread did not start.
    bool start() override;
    // Progress above 99, every splash shown and "Fade_Transition" fully opened (or absent).
    bool isFinished();
    bool isDone() override { return isFinished(); }
    void draw() override;
    void update() override;

    // Starts the fade-out of the splash on screen; false when there is none.
    bool skipSplash();
    // Leaves the splash on screen now (a key press, or its time is up): its time starts again, it
    // fades out, and the next one is on screen. Nothing once every splash has been shown.
    void nextSplash();
    // The on-shown closure given to "Fade_Transition".
    void onFadeShown();

    QEL::G_SPRITE background;
    QEL::G_SPRITE logo;
    QEL::G_ANIMATION animation;
    float fadeTime = 0.2f;
    float timePerSplash = 2.0f;
    QEL::G_SPRITE backSprite;  // covers the screen in the back colour
    std::vector<QEL::JC_QUAD*> splashes;  // owned, in document order
    bool fadeShown = false;
    std::int32_t splashIndex = 0;  // the splash on screen; the splash count once all are done
    float splashTime = 0.0f;       // how long the splash on screen has been there
    QEL::JC_BASE_LIST fadeBots;    // the running splash fade-outs

    std::int32_t splashCount() const { return static_cast<std::int32_t>(splashes.size()); }
    bool splashesDone() const { return splashIndex >= splashCount(); }
    // The texture of the back colour; null without "back_color".
    QEL::JS_TEXTURE* backTexture() const { return backTexture_; }

private:
    void load();
    void makeBackColor(std::uint32_t argb);
    void loadSplash(const pugi::xml_node& element);

    JCWindowManager* windows_;
    QEL::JS_TEXTURE* backTexture_ = nullptr;  // owned
};
