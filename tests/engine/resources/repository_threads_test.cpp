// The repository under concurrent use: the loader thread takes and gives back resources while
// the main thread collects. Run under the sanitizers (ThreadSanitizer too): a use count raised
// outside the repository lock, or data freed under a holder, shows there.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/graphics/particles.h"
#include "engine/graphics/sprite.h"
#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_texture.h"
#include "resource_fixtures.h"
#include "support/recording_gpu_device.h"
#include "support/repository_scope.h"
#include "support/test_images.h"

namespace {

using QEL::JS_RESOURCE;

class RepositoryThreads : public test::ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        ASSERT_TRUE(os::writePng((resources() / "pic.png").string(), test::filledImage(4, 2, 0xFF)));
        write("doc.xml", "<doc n='7'/>");
        std::filesystem::create_directories(resources() / "data");
        ASSERT_TRUE(os::writePng((resources() / "data" / "page.png").string(), test::filledImage(8, 8, 0xFF)));
        ASSERT_EQ(repository().load(""), 1);
        ASSERT_EQ(repository().load("data"), 1);
        ASSERT_EQ(renderer.start(nullptr, 0.1f, 0.0f), 1);
        QEL::gEngineCallbacks.renderer = &renderer;
    }

    QEL::JC_REPOSITORY& repository() { return scope.repository; }

    // Every use given back: the next collection frees everything, and nothing stays held.
    void expectNothingHeld() {
        repository().collect();
        for (const char* name : {"pic.png", "doc.xml", "data page.png"}) {
            SCOPED_TRACE(name);
            const JS_RESOURCE* descriptor = repository().find(name);
            ASSERT_NE(descriptor, nullptr);
            EXPECT_EQ(descriptor->useCount, 0);
            EXPECT_FALSE(descriptor->loaded);
        }
    }

    QEL::JC_RENDERER renderer{test::RecordingGpuDevice::factory()};
    test::RepositoryScope scope;
};

// What the acquire calls hold: one use of what they return, nothing when they return null.
TEST_F(RepositoryThreads, AcquireHoldsOneUseOfWhatItReturnsAndNothingElse) {
    write("broken.png", "not really a picture");
    ASSERT_EQ(repository().load(""), 1);
    const JS_RESOURCE* pic = repository().find("pic.png");

    QEL::JS_TEXTURE* texture = repository().acquireTexture("pic.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 4);
    EXPECT_EQ(pic->useCount, 1);
    EXPECT_TRUE(repository().acquireHandle(texture));
    EXPECT_EQ(pic->useCount, 2);
    int unknown = 0;
    EXPECT_FALSE(repository().acquireHandle(&unknown));
    EXPECT_FALSE(repository().acquireHandle(nullptr));

    EXPECT_EQ(repository().acquireTexture("broken.png"), nullptr) << "the default texture is never held";
    EXPECT_EQ(repository().find("broken.png")->useCount, 0);
    EXPECT_EQ(repository().acquireTexture("missing.png"), nullptr);
    EXPECT_EQ(repository().acquireXml("pic.png"), nullptr) << "loaded as a texture, not read again as XML";
    EXPECT_EQ(repository().acquireSound("doc.xml", 3, false), nullptr) << "no sound manager";
    EXPECT_EQ(repository().find("doc.xml")->useCount, 0);

    repository().collect();
    EXPECT_TRUE(pic->loaded);
    repository().releaseTextureByHandle(texture);
    repository().releaseTextureByHandle(texture);
    expectNothingHeld();
}

// A collector that runs until the worker is done.
template <typename Work>
void runAgainstCollections(QEL::JC_REPOSITORY& repository, Work work) {
    std::atomic<bool> working{true};
    std::thread worker([&] {
        work();
        working = false;
    });
    while (working.load()) {
        repository.collect();
    }
    worker.join();
}

TEST_F(RepositoryThreads, TakenDataSurviveCollectionsOnAnotherThread) {
    constexpr int kRounds = 2000;
    int wrong = 0;
    runAgainstCollections(repository(), [&] {
        for (int round = 0; round < kRounds; ++round) {
            QEL::JS_TEXTURE* texture = repository().acquireTexture("pic.png");
            pugi::xml_document* document = repository().acquireXml("doc.xml");
            if (texture == nullptr || document == nullptr) {
                ++wrong;
                continue;
            }
            std::this_thread::yield();  // a collection runs while both are held
            wrong += texture->width == 4 && document->child("doc").attribute("n").as_int() == 7 ? 0 : 1;
            wrong += repository().acquireHandle(texture) ? 0 : 1;  // a second holder of the same data
            repository().releaseTextureByHandle(texture);
            repository().releaseTextureByHandle(texture);
            repository().releaseXmlByHandle(document);
        }
    });
    EXPECT_EQ(wrong, 0);
    expectNothingHeld();
}

// The holders of the engine take their textures the same way: sprites (and their copies),
// particle systems (and theirs) and widgets.
TEST_F(RepositoryThreads, HoldersTakeTexturesSafelyWhileAnotherThreadCollects) {
    constexpr int kRounds = 1000;
    int wrong = 0;
    runAgainstCollections(repository(), [&] {
        for (int round = 0; round < kRounds; ++round) {
            QEL::G_SPRITE sprite("pic.png");
            sprite.acquireTexture();
            QEL::G_PARTICLES particles;
            particles.textureName = "data page.png";
            particles.acquireTexture();
            QEL::JS_TEXTURE* widgetTexture = QEL::acquireWidgetTexture("pic.png");
            std::this_thread::yield();
            const QEL::G_SPRITE spriteCopy(sprite);
            const QEL::G_PARTICLES particlesCopy(particles);
            std::this_thread::yield();
            wrong += sprite.hasTexture() && spriteCopy.texture == sprite.texture && sprite.texture->width == 4 ? 0 : 1;
            wrong += particlesCopy.system.texture == particles.system.texture && particles.system.texture->width == 8 ? 0 : 1;
            wrong += widgetTexture == sprite.texture ? 0 : 1;
            QEL::releaseWidgetTexture(widgetTexture);
        }
    });
    EXPECT_EQ(wrong, 0);
    expectNothingHeld();
}

}  // namespace
