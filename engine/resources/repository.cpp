/*
 * Keeps named resource descriptors in a main table, built from the files of the Resources folder,
 * and in groups, each built from a folder or zip archive under it. On first request a descriptor's
 * file bytes are turned into an XML document, a texture or a sound. The acquire methods convert
 * and raise the descriptor's use count, release by handle lowers it, and collect frees the data of
 * every descriptor whose count is below 1. Unloading marks descriptors for removal and drops
 * unloaded ones at once; loaded main entries go at a later collect. Every method takes one
 * process-wide recursive lock, because they call one another while holding it.
 */
#include "engine/resources/repository.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/os/files.h"
#include "engine/os/lock.h"
#include "engine/platform/renderer.h"
#include "engine/platform/sound_manager.h"
#include "engine/resources/resource_files.h"

namespace QEL {

// Created on first call; recursive because locked methods call others that lock again, such as
// acquire calling find, which calls findGroup.
os::RecursiveLock& repositoryLock() {
    static os::RecursiveLock lock;
    return lock;
}

namespace {

using RepositoryGuard = std::lock_guard<os::RecursiveLock>;

// loadGroup's answer when the group already holds as many entries as the listing found.
constexpr std::int32_t kAlreadyLoaded = 146;

// Gives the data of a freed-from-use descriptor back; the kind decides who owns them.
void releaseData(JS_RESOURCE& descriptor) {
    switch (descriptor.kind) {
    case JS_RESOURCE::kindTexture:
        // Without a registered renderer the texture is not freed here, though freeData still
        // clears the descriptor's pointer.
        if (JC_RENDERER* renderer = gEngineCallbacks.renderer) {
            renderer->freeTexture(static_cast<JS_TEXTURE*>(descriptor.data));
        }
        break;
    case JS_RESOURCE::kindSound: {
        // The sound reads its bytes until it is deleted (also on the sound thread): delete it
        // first, then free the bytes.
        auto* sound = static_cast<JC_SOUND*>(descriptor.data);
        // Taken before deleteSound, because the sound object cannot be asked for its bytes
        // afterwards.
        std::uint8_t* bytes = sound->data();
        if (JC_SOUND_MANAGER* manager = gEngineCallbacks.soundManager) {
            manager->deleteSound(sound);
        }
        freeBytes(bytes);
        break;
    }
    case JS_RESOURCE::kindXml:
        delete static_cast<pugi::xml_document*>(descriptor.data);
        break;
    case JS_RESOURCE::kindRawBytes:
        freeBytes(descriptor.data);
        break;
    default:
        break;
    }
}

// A descriptor that replaces another under the same name takes over its data and users, so that
// data in use stay reachable (release by handle, collection).
void carryOver(JS_RESOURCE& from, JS_RESOURCE& to) {
    to.size = from.size;
    to.data = from.data;
    to.useCount = from.useCount;
    to.kind = from.kind;
    to.loaded = from.loaded;
    // Resetting the old descriptor leaves the new one the only holder of the data when the slot is
    // overwritten.
    from.data = nullptr;
    from.kind = JS_RESOURCE::kindNone;
    from.loaded = false;
}

JS_RESOURCE* findIn(const std::map<std::string, std::unique_ptr<JS_RESOURCE>>& entries, const std::string& name) {
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second.get();
}

// Linear scan in key order, answering the first descriptor whose data pointer matches; callers
// reject a null handle because unloaded descriptors also hold null.
JS_RESOURCE* findHandleIn(const std::map<std::string, std::unique_ptr<JS_RESOURCE>>& entries, const void* data) {
    for (const auto& [name, descriptor] : entries) {
        if (descriptor->data == data) {
            return descriptor.get();
        }
    }
    return nullptr;
}

// Loads the raw bytes when the descriptor is not loaded as another kind: data loaded as one kind
// are never overwritten by a request for another.
bool loadRawBytes(JS_RESOURCE& descriptor) {
    // Loaded here means converted to another kind, since every caller has already returned when
    // the kind matched.
    if (descriptor.loaded) {
        return false;
    }
    // On success data and size hold the file's bytes, which the callers convert and then free with
    // freeRawBytes.
    return loadResourceBytes(descriptor) == kLoadOk;
}

// Names a picture or sound whose bytes cannot be read or decoded, once per resource: the game
// goes on without it (a blank picture, silence), so this line is all that tells of it.
void tellUnreadable(JS_RESOURCE& descriptor, const char* what) {
    // carryOver does not copy this flag, so a descriptor rebuilt by loadGroup starts without it.
    if (descriptor.failureTold) {
        return;
    }
    descriptor.failureTold = true;
    // Group "sfx.zip" and entry "boom.ogg" give "sfx.zip boom.ogg", the same two-piece form that
    // find splits on a space.
    const std::string name =
        descriptor.groupPath.empty() ? descriptor.name : descriptor.groupPath + " " + descriptor.name;
    std::fprintf(stderr, "Resources: the %s \"%s\" cannot be read; it is left out\n", what, name.c_str());
}

// A file named as an archive is one, whatever its first bytes say (random bytes in its place).
bool isArchiveName(const std::string& name) {
    // The last dot counts, and the extension is lowercased: "tune.ogg.zip" and "DATA.ZIP" both
    // give ".zip"; a name without a dot is no archive.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".zip";
}

// Names an archive whose entries cannot be listed (cut short, or not an archive at all), once per
// repository: every picture and sound in it is missing, and without this line nothing would tell why.
void tellUnreadableArchive(std::set<std::string>& told, const std::string& name) {
    // insert answers false for a name already told, so each archive is named once for the
    // repository's life.
    if (told.insert(name).second) {
        std::fprintf(stderr, "Resources: the archive \"%s\" cannot be read; what it holds is left out\n",
                     name.c_str());
    }
}

}  // namespace

// ---------------------------------------------------------------- JS_RESOURCE

JS_RESOURCE* JS_RESOURCE::create(const std::string& name) {
    // The caller takes ownership; loadMain and loadGroup wrap the result in a unique_ptr at once.
    auto* descriptor = new JS_RESOURCE;
    descriptor->name = name;
    return descriptor;
}

pugi::xml_document* JS_RESOURCE::getXml() {
    // The lock is held across the check, the load and the conversion, so the descriptor's fields
    // change together.
    const RepositoryGuard guard(repositoryLock());
    if (loaded && kind == kindXml) {
        return static_cast<pugi::xml_document*>(data);
    }
    if (!loadRawBytes(*this)) {
        return nullptr;
    }
    auto document = std::make_unique<pugi::xml_document>();
    // load_buffer parses a copy of the bytes, so the raw bytes can be freed right after it.
    const pugi::xml_parse_result result = document->load_buffer(data, size);
    freeRawBytes(*this);
    if (!result) {
        // Cleared so the descriptor keeps no pointer to the bytes just freed.
        data = nullptr;
        return nullptr;
    }
    data = document.release();
    kind = kindXml;
    loaded = true;
    // The fresh document starts unheld; acquire raises the count after this returns.
    useCount = 0;
    return static_cast<pugi::xml_document*>(data);
}

JS_TEXTURE* JS_RESOURCE::getTexture(JS_RESOURCE* descriptor) {
    const RepositoryGuard guard(repositoryLock());
    JC_RENDERER* renderer = gEngineCallbacks.renderer;
    if (renderer == nullptr) {
        return nullptr;
    }
    if (descriptor == nullptr) {
        // A null descriptor asks for the renderer's default texture, which is also what every
        // failure below answers.
        return renderer->defaultTexture();
    }
    if (descriptor->loaded && descriptor->kind == kindTexture) {
        return static_cast<JS_TEXTURE*>(descriptor->data);
    }
    // Saved first because loadRawBytes answers false both for a failed read and for data of
    // another kind; only a failed read is reported.
    const bool loadedAsAnotherKind = descriptor->loaded;
    if (!loadRawBytes(*descriptor)) {
        if (!loadedAsAnotherKind) {
            tellUnreadable(*descriptor, "picture");
        }
        return renderer->defaultTexture();
    }
    JS_TEXTURE* texture = renderer->loadTextureFromMemory(descriptor->data, descriptor->size);
    freeRawBytes(*descriptor);
    // Without a device every texture is the default one; with one, only bytes it cannot use.
    if (texture == renderer->defaultTexture() && renderer->device() != nullptr) {
        tellUnreadable(*descriptor, "picture");
    }
    // Stored even when it is the default texture, so later calls return it without reading the
    // bytes again.
    descriptor->data = texture;
    descriptor->kind = kindTexture;
    descriptor->loaded = true;
    return texture;
}

JC_SOUND* JS_RESOURCE::getSound(std::int32_t bufferCount, bool decodeWhole) {
    const RepositoryGuard guard(repositoryLock());
    if (loaded && kind == kindSound) {
        return static_cast<JC_SOUND*>(data);
    }
    JC_SOUND_MANAGER* manager = gEngineCallbacks.soundManager;
    if (manager == nullptr) {
        return nullptr;
    }
    const bool loadedAsAnotherKind = loaded;
    if (!loadRawBytes(*this)) {
        if (!loadedAsAnotherKind) {
            tellUnreadable(*this, "sound");
        }
        return nullptr;
    }
    // The sound reads these bytes in place, so they are kept on success; releaseData frees them
    // after deleting the sound.
    JC_SOUND* sound = manager->createSound(static_cast<std::uint8_t*>(data), size, bufferCount, decodeWhole);
    if (sound == nullptr) {
        // No sound holds the bytes after a failed open, so they are freed here.
        freeRawBytes(*this);
        tellUnreadable(*this, "sound");
        return nullptr;
    }
    data = sound;
    kind = kindSound;
    loaded = true;
    return sound;
}

bool JS_RESOURCE::freeData() {
    const RepositoryGuard guard(repositoryLock());
    // A held descriptor keeps its data, and false tells collect neither to count nor to erase it.
    if (useCount >= 1) {
        return false;
    }
    if (!loaded) {
        return true;
    }
    // Runs before the fields are cleared, because it reads kind and data.
    releaseData(*this);
    kind = kindNone;
    size = 0;
    useCount = 0;
    data = nullptr;
    loaded = false;
    return true;
}

// ---------------------------------------------------------------- JC_REPOSITORY_GROUP

JS_RESOURCE* JC_REPOSITORY_GROUP::find(const std::string& entryName) const {
    const RepositoryGuard guard(repositoryLock());
    return findIn(entries, entryName);
}

JS_RESOURCE* JC_REPOSITORY_GROUP::findByHandle(const void* data) const {
    const RepositoryGuard guard(repositoryLock());
    return data == nullptr ? nullptr : findHandleIn(entries, data);
}

// ---------------------------------------------------------------- JC_REPOSITORY

JC_REPOSITORY::~JC_REPOSITORY() {
    const RepositoryGuard guard(repositoryLock());
    auto freeMemory = [](JS_RESOURCE& descriptor) {
        // Only documents and raw bytes are freed; textures and sounds are left to the renderer and
        // the sound manager.
        if (descriptor.kind == JS_RESOURCE::kindXml || descriptor.kind == JS_RESOURCE::kindRawBytes) {
            releaseData(descriptor);
        }
    };
    for (auto& [name, descriptor] : main_) {
        freeMemory(*descriptor);
    }
    for (auto& group : groups_) {
        for (auto& [name, descriptor] : group->entries) {
            freeMemory(*descriptor);
        }
    }
}

std::int32_t JC_REPOSITORY::load(const char* name) {
    const RepositoryGuard guard(repositoryLock());
    // Null answers -1, the empty name loads the main table, and any other name is a group path
    // under the Resources folder.
    if (name == nullptr) {
        return -1;
    }
    if (*name == '\0') {
        return loadMain();
    }
    return loadGroup(name);
}

std::int32_t JC_REPOSITORY::loadMain() {
    const RepositoryGuard guard(repositoryLock());
    const std::deque<std::string> names = listFiles(enginePaths().resourcesFolder);
    if (names.empty()) {
        return 0;
    }
    // A name already known in the main table or any group is skipped; since findByName looks in
    // the main table first, adding it would shadow the group's entry.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (findByName(*it) == nullptr) {
            main_.emplace(*it, std::unique_ptr<JS_RESOURCE>(JS_RESOURCE::create(*it)));
        }
    }
    invokeCallback(gEngineCallbacks.notify);
    return 1;
}

std::int32_t JC_REPOSITORY::loadGroup(const std::string& name) {
    const RepositoryGuard guard(repositoryLock());
    const std::string path = enginePaths().resourcesFolder + name;
    if (!os::exists(path)) {
        return kLoadNotFound;
    }
    std::deque<std::string> names;
    bool archive = false;
    if (os::isFolder(path)) {
        listDirectory(path, names, 0, "*");
    } else {
        // A plain file that is neither zip by magic nor by name lists nothing and answers not
        // found without a message.
        archive = fileMagic(path) == kZipMagic || isArchiveName(name);
        if (archive) {
            listZipEntries(path, names);
        }
    }
    if (names.empty()) {
        if (archive) {
            tellUnreadableArchive(unreadableArchives_, name);
        }
        return kLoadNotFound;
    }
    JC_REPOSITORY_GROUP* group = findGroup(name);
    // Only the counts are compared: with 12 entries held and 12 listed the group is left as it is,
    // while 13 listed rebuilds every entry.
    if (group != nullptr && group->entries.size() == names.size()) {
        return kAlreadyLoaded;
    }
    if (group == nullptr) {
        auto created = std::make_unique<JC_REPOSITORY_GROUP>();
        created->name = name;
        // The group keeps the password current at its creation; descriptors rebuilt later take the
        // password current then.
        created->password = password_;
        group = created.get();
        groups_.push_back(std::move(created));
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        std::unique_ptr<JS_RESOURCE> descriptor(JS_RESOURCE::create(*it));
        descriptor->groupPath = name;
        descriptor->password = password_;
        // operator[] makes an empty slot for a new name; an existing descriptor hands its data and
        // use count over before the assignment replaces it. Names no longer listed stay in the
        // group.
        std::unique_ptr<JS_RESOURCE>& slot = group->entries[*it];
        if (slot != nullptr) {
            carryOver(*slot, *descriptor);
        }
        slot = std::move(descriptor);
    }
    return 1;
}

bool JC_REPOSITORY::unload(const char* name) {
    const RepositoryGuard guard(repositoryLock());
    if (name == nullptr) {
        return true;
    }
    if (*name == '\0') {
        return unloadMain();
    }
    return unloadGroup(name);
}

bool JC_REPOSITORY::unloadMain() {
    const RepositoryGuard guard(repositoryLock());
    for (auto it = main_.begin(); it != main_.end();) {
        // Every main descriptor is marked; unloaded ones are erased now, loaded ones at the
        // collect that frees them. True only when none remained.
        it->second->removePending = true;
        if (!it->second->loaded) {
            it = main_.erase(it);
        } else {
            ++it;
        }
    }
    return main_.empty();
}

bool JC_REPOSITORY::unloadGroup(const std::string& name) {
    const RepositoryGuard guard(repositoryLock());
    auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& group) { return group->name == name; });
    if (it == groups_.end()) {
        return true;
    }
    JC_REPOSITORY_GROUP& group = **it;
    group.markedForRemoval = true;
    bool anyLoaded = false;
    for (auto& [entryName, descriptor] : group.entries) {
        // The loop stops at the first loaded entry, so only the entries before it in key order are
        // marked, and a group with loaded data stays listed.
        if (descriptor->loaded) {
            anyLoaded = true;
            break;
        }
        descriptor->removePending = true;
    }
    if (!anyLoaded) {
        groups_.erase(it);
    }
    return true;
}

std::int32_t JC_REPOSITORY::collect() {
    const RepositoryGuard guard(repositoryLock());
    // Counts descriptors whose data are free after the pass, never-loaded ones included: a group
    // of three with one held entry gives 2.
    std::int32_t count = 0;
    for (auto& group : groups_) {
        for (auto& [name, descriptor] : group->entries) {
            if (descriptor->freeData()) {
                ++count;
            }
        }
    }
    for (auto it = main_.begin(); it != main_.end();) {
        if (it->second->freeData()) {
            ++count;
            // Only main entries are erased here; group entries stay even when their data are
            // freed.
            if (it->second->removePending) {
                it = main_.erase(it);
                continue;
            }
        }
        ++it;
    }
    return count;
}

JS_RESOURCE* JC_REPOSITORY::find(const std::string& name) const {
    const RepositoryGuard guard(repositoryLock());
    if (name.empty()) {
        return nullptr;
    }
    const std::deque<std::string> pieces = splitByChar(name, ' ');
    // With two pieces and a known group, only that group is searched; with an unknown group the
    // whole name, space included, is looked up as a plain file name. Three or more pieces answer
    // null.
    if (pieces.size() == 2) {
        if (const JC_REPOSITORY_GROUP* group = findGroup(pieces[0])) {
            return group->find(pieces[1]);
        }
        return findByName(name);
    }
    if (pieces.size() == 1) {
        return findByName(name);
    }
    return nullptr;
}

JS_RESOURCE* JC_REPOSITORY::findByName(const std::string& fileName) const {
    const RepositoryGuard guard(repositoryLock());
    // The main table is searched first, then the groups in the order they were created.
    if (JS_RESOURCE* descriptor = findIn(main_, fileName)) {
        return descriptor;
    }
    for (const auto& group : groups_) {
        if (JS_RESOURCE* descriptor = group->find(fileName)) {
            return descriptor;
        }
    }
    return nullptr;
}

JC_REPOSITORY_GROUP* JC_REPOSITORY::findGroup(const std::string& groupName) const {
    const RepositoryGuard guard(repositoryLock());
    for (const auto& group : groups_) {
        if (group->name == groupName) {
            return group.get();
        }
    }
    return nullptr;
}

JS_RESOURCE* JC_REPOSITORY::findByHandle(const void* data) const {
    const RepositoryGuard guard(repositoryLock());
    if (data == nullptr) {
        // Unloaded descriptors hold null data, so a null handle would match any of them.
        return nullptr;
    }
    if (JS_RESOURCE* descriptor = findHandleIn(main_, data)) {
        return descriptor;
    }
    for (const auto& group : groups_) {
        if (JS_RESOURCE* descriptor = group->findByHandle(data)) {
            return descriptor;
        }
    }
    return nullptr;
}

bool JC_REPOSITORY::releaseByHandle(const void* data) {
    const RepositoryGuard guard(repositoryLock());
    JS_RESOURCE* descriptor = findByHandle(data);
    if (descriptor == nullptr) {
        return false;
    }
    --descriptor->useCount;
    // True when the count falls below 1, after which collect may free the data.
    return descriptor->useCount < 1;
}

template <typename Data, typename Getter>
Data* JC_REPOSITORY::acquire(const std::string& name, Getter get) {
    const RepositoryGuard guard(repositoryLock());
    JS_RESOURCE* resource = find(name);
    Data* data = resource != nullptr ? get(*resource) : nullptr;
    // The count rises only when conversion produced data, so a failed lookup leaves nothing to
    // release.
    if (data != nullptr) {
        ++resource->useCount;
    }
    return data;
}

pugi::xml_document* JC_REPOSITORY::acquireXml(const std::string& name) {
    return acquire<pugi::xml_document>(name, [](JS_RESOURCE& resource) { return resource.getXml(); });
}

JS_TEXTURE* JC_REPOSITORY::acquireTexture(const std::string& name) {
    return acquire<JS_TEXTURE>(name, [](JS_RESOURCE& resource) -> JS_TEXTURE* {
        JS_TEXTURE* texture = JS_RESOURCE::getTexture(&resource);
        JC_RENDERER* renderer = gEngineCallbacks.renderer;
        // The default texture stands for failure, so acquire answers null and raises no count.
        return renderer != nullptr && texture == renderer->defaultTexture() ? nullptr : texture;
    });
}

JC_SOUND* JC_REPOSITORY::acquireSound(const std::string& name, std::int32_t bufferCount, bool decodeWhole) {
    // The lambda captures by reference, which holds because acquire calls it before returning.
    return acquire<JC_SOUND>(name, [&](JS_RESOURCE& resource) { return resource.getSound(bufferCount, decodeWhole); });
}

bool JC_REPOSITORY::acquireHandle(const void* data) {
    const RepositoryGuard guard(repositoryLock());
    JS_RESOURCE* descriptor = findByHandle(data);
    if (descriptor == nullptr) {
        return false;
    }
    // Unlike acquire, no conversion happens: the handle must already belong to a descriptor.
    ++descriptor->useCount;
    return true;
}

bool JC_REPOSITORY::releaseXmlByHandle(pugi::xml_document* document) {
    return releaseByHandle(document);
}

bool JC_REPOSITORY::releaseTextureByHandle(JS_TEXTURE* texture) {
    JC_RENDERER* renderer = gEngineCallbacks.renderer;
    if (renderer != nullptr && texture == renderer->defaultTexture()) {
        // The default texture is handed out for failures without a count, so releasing it changes
        // nothing and answers false.
        return false;
    }
    return releaseByHandle(texture);
}

}  // namespace QEL
