/*
 * Implements the logging test platform. Construction installs the object as the engine's platform,
 * and destruction passes null back. Each create method logs its name and points the engine's
 * object table, and the matching callback-table field where one exists, at a static 16-byte
 * buffer. The create methods with a result then return a configurable answer. Frame, pump and
 * destroy methods only log, while refreshSounds increments an atomic counter instead. The buffers
 * are at file scope, so every instance hands out the same addresses.
 */
#include "fake_engine_platform.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace test {

namespace {

// Placeholder objects: the shell only tests these pointers for null and clears them.
alignas(16) unsigned char inputPlaceholder[16];
// Each engine object has its own buffer, so the placeholder pointers differ from one another and a
// test can tell them apart.
alignas(16) unsigned char windowPlaceholder[16];
alignas(16) unsigned char rendererPlaceholder[16];
alignas(16) unsigned char soundPlaceholder[16];
alignas(16) unsigned char repositoryPlaceholder[16];
// A real JS_POINT rather than raw bytes; createInput hands its address to the callback table.
QEL::JS_POINT mousePoint;

// Gives a typed pointer into raw storage where no T was ever constructed, so such a pointer may be
// compared or cleared but never dereferenced.
template <typename T>
T* placeholder(unsigned char* storage) {
    return reinterpret_cast<T*>(storage);
}

}  // namespace

FakeEnginePlatform::FakeEnginePlatform() {
    QEL::setEnginePlatform(this);
}

FakeEnginePlatform::~FakeEnginePlatform() {
    QEL::setEnginePlatform(nullptr);
}

void FakeEnginePlatform::createInput() {
    calls.push_back("createInput");
    // The same placeholder goes into both tables, so code reading either one sees the same input
    // object.
    QEL::gEngineObjects.input = placeholder<QEL::JC_INPUT>(inputPlaceholder);
    QEL::gEngineCallbacks.input = QEL::gEngineObjects.input;
    QEL::gEngineCallbacks.mousePoint = &mousePoint;
}

std::int32_t FakeEnginePlatform::createMainWindow(const std::string&, std::int32_t, std::int32_t) {
    calls.push_back("createMainWindow");
    QEL::gEngineObjects.mainWindow = placeholder<QEL::JC_MAIN_WINDOW>(windowPlaceholder);
    // The desktop size is published with the main window, taken from the test's fields (1920 by
    // 1080 unless changed).
    QEL::gEngineCallbacks.desktopWidth = desktopWidth;
    QEL::gEngineCallbacks.desktopHeight = desktopHeight;
    // Returns the answer the test configured, which is 1 unless the test changes it.
    return windowResult;
}

std::int32_t FakeEnginePlatform::createRenderer(std::int32_t, std::int32_t, bool, bool) {
    calls.push_back("createRenderer");
    QEL::gEngineObjects.renderer = placeholder<QEL::JC_RENDERER>(rendererPlaceholder);
    QEL::gEngineCallbacks.renderer = QEL::gEngineObjects.renderer;
    return rendererResult;
}

std::int32_t FakeEnginePlatform::createSoundManager() {
    calls.push_back("createSoundManager");
    QEL::gEngineObjects.soundManager = placeholder<QEL::JC_SOUND_MANAGER>(soundPlaceholder);
    QEL::gEngineCallbacks.soundManager = QEL::gEngineObjects.soundManager;
    return soundResult;
}

void FakeEnginePlatform::createRepository() {
    calls.push_back("createRepository");
    QEL::gEngineObjects.repository = placeholder<QEL::JC_REPOSITORY>(repositoryPlaceholder);
}

void* FakeEnginePlatform::mainWindowHandle() {
    return nullptr;  // message boxes without a parent
}

void FakeEnginePlatform::setVideoMode(std::int32_t, std::int32_t, bool, bool) {
    calls.push_back("setVideoMode");
}

std::int32_t FakeEnginePlatform::beginFrame() {
    calls.push_back("beginFrame");
    return frameResult;
}

void FakeEnginePlatform::endFrame() {
    calls.push_back("endFrame");
}

void FakeEnginePlatform::ageKeys() {
    calls.push_back("ageKeys");
}

void FakeEnginePlatform::pumpMessages() {
    calls.push_back("pumpMessages");
    // The hook runs after the name is logged, so anything it records comes after "pumpMessages" in
    // the log.
    if (onPump) {
        onPump();
    }
}

void FakeEnginePlatform::refreshSounds() {
    // Counted in an atomic instead of the log, which keeps calls to main-thread entries.
    ++soundPasses;
}

void FakeEnginePlatform::releaseResourceByHandle(std::intptr_t handle) {
    calls.push_back("releaseResourceByHandle");
    // Only the most recent handle is kept; each release overwrites the one before.
    releasedHandle = handle;
}

// The destroy methods only log; the placeholder pointers left in the global tables are not cleared
// here.
void FakeEnginePlatform::destroyInput() {
    calls.push_back("destroyInput");
}

void FakeEnginePlatform::destroyRenderer() {
    calls.push_back("destroyRenderer");
}

void FakeEnginePlatform::destroyMainWindow() {
    calls.push_back("destroyMainWindow");
}

void FakeEnginePlatform::closeSoundManager() {
    calls.push_back("closeSoundManager");
}

void FakeEnginePlatform::destroyRepository() {
    calls.push_back("destroyRepository");
}

// Exact string match; for example, a log of createInput, beginFrame, beginFrame gives
// count("beginFrame") == 2.
int FakeEnginePlatform::count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace test
