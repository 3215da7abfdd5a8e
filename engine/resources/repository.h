#pragma once
// The resource repository: the one place where a resource name becomes data. It knows the plain
// files of the Resources folder (the main repository) and registered groups (a folder's files or
// a zip archive's entries), loads an XML document, a texture or a sound the first time it is
// asked for, and frees it in an explicit collection pass once no user holds it.
//
// Names are "group file" (one space) or a plain file name, compared exactly. Getters do not
// change use counts: a user that keeps a resource adds 1 to its descriptor's use count and gives
// it back through a release.
//
// The loader thread registers groups and loads resources while the main thread draws through the
// same repository: every registration, look-up, getter, release and collection holds the
// repository lock, so the maps never change under a reader.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

namespace os {
class RecursiveLock;
}

namespace QEL {

// The repository lock (re-entrant). Taken inside the repository's operations. Users take resources
// through the acquire calls, which find, load and count in one step under it; a caller that needs
// other steps to stay together may hold it around them.
os::RecursiveLock& repositoryLock();

struct JS_TEXTURE;
class JC_SOUND;

// One resource file and, once loaded, its data.
struct JS_RESOURCE {
    enum Kind : std::int32_t {
        kindNone = 0,
        kindRawBytes = 1,  // transient, inside a getter
        kindTexture = 2,   // JS_TEXTURE
        kindSound = 3,     // JC_SOUND
        kindXml = 4,       // pugi::xml_document
    };

    std::string name;       // file name (main repository, folder group) or entry name (zip group)
    std::string groupPath;  // the group's name under the Resources folder; empty in the main repository
    std::string password;   // the archive password when the descriptor was registered
    std::uint32_t size = 0;
    void* data = nullptr;
    std::int32_t useCount = 0;
    std::int32_t kind = kindNone;
    bool loaded = false;
    bool removePending = false;  // main repository: delete at the collection that frees the data
    bool failureTold = false;    // a picture or sound that cannot be read was named on stderr

    // A new descriptor with the name and everything else empty.
    static JS_RESOURCE* create(const std::string& name);

    // The parsed document, loaded on first use; null when the file is missing or malformed.
    pugi::xml_document* getXml();
    // The texture, made by the renderer on first use; the renderer's default texture for a null
    // descriptor or bytes that cannot be loaded (named on stderr, once); null when there is no
    // renderer.
    static JS_TEXTURE* getTexture(JS_RESOURCE* descriptor);
    // The sound, made by the sound manager on first use (it reads the raw bytes, which stay
    // loaded with it); null when there is no sound manager or it cannot be made from the bytes
    // (named on stderr, once).
    JC_SOUND* getSound(std::int32_t bufferCount, bool decodeWhole);

    // Frees the data when no user holds them: false (nothing changes) while the use count is 1 or
    // more, else true with the descriptor back to kind none.
    bool freeData();
};

class JC_REPOSITORY_GROUP {
public:
    std::string name;
    std::string password;
    std::map<std::string, std::unique_ptr<JS_RESOURCE>> entries;
    bool markedForRemoval = false;

    JS_RESOURCE* find(const std::string& entryName) const;
    JS_RESOURCE* findByHandle(const void* data) const;
};

class JC_REPOSITORY {
public:
    JC_REPOSITORY() = default;
    JC_REPOSITORY(const JC_REPOSITORY&) = delete;
    JC_REPOSITORY& operator=(const JC_REPOSITORY&) = delete;
    // Deletes groups and descriptors; XML documents and raw bytes are freed with them. Textures
    // and sounds are left to the renderer and the sound manager, which are gone by then.
    ~JC_REPOSITORY();

    // The password of the zip archives registered from now on.
    void setPassword(const std::string& password) { password_ = password; }
    const std::string& password() const { return password_; }

    // -1 for null; the empty name registers the main repository (loadMain), any other a group
    // (loadGroup).
    std::int32_t load(const char* name);
    std::int32_t load(const std::string& name) { return load(name.c_str()); }
    // The plain files of the Resources folder not yet known under their name: 1 when the folder
    // has files (then the notify slot is called), 0 otherwise.
    std::int32_t loadMain();
    // A folder's files or a zip archive's entries: 1 registered, 146 already registered with as
    // many entries, 255 missing or empty.
    std::int32_t loadGroup(const std::string& name);

    // True for null; the empty name unloads the main repository (unloadMain), any other a group.
    bool unload(const char* name);
    bool unload(const std::string& name) { return unload(name.c_str()); }
    // Deletes the main descriptors that are not loaded; loaded ones wait for a collection. True
    // when the main repository is empty afterwards.
    bool unloadMain();
    // Deletes the group when none of its descriptors is loaded; otherwise it stays registered and
    // collections free its data. Always true.
    bool unloadGroup(const std::string& name);

    // Frees the data of every descriptor without users; returns how many there were.
    std::int32_t collect();

    // "group file" or a plain name; null when nothing matches.
    JS_RESOURCE* find(const std::string& name) const;
    // The main repository first, then each group in registration order.
    JS_RESOURCE* findByName(const std::string& fileName) const;
    JC_REPOSITORY_GROUP* findGroup(const std::string& groupName) const;
    // The first descriptor whose data are the pointer (main repository first); null for null.
    JS_RESOURCE* findByHandle(const void* data) const;

    // Taking a resource: the look-up, the getter and the raised use count happen in one step under
    // the repository lock, so that a collection on another thread cannot free the data between
    // them. Every user that keeps a resource takes it through these. Null, and nothing held, when
    // the name finds nothing or the data cannot be made.
    //
    // The parsed document; give it back with releaseXmlByHandle.
    pugi::xml_document* acquireXml(const std::string& name);
    // The texture; also null (nothing held) when the bytes give only the renderer's default
    // texture. Give it back with releaseTextureByHandle.
    JS_TEXTURE* acquireTexture(const std::string& name);
    // The sound (getSound's two values); give it back with releaseHandle.
    JC_SOUND* acquireSound(const std::string& name, std::int32_t bufferCount, bool decodeWhole);
    // One more user of data that a user already holds (a copy of a holder): false when no
    // descriptor holds them.
    bool acquireHandle(const void* data);

    // Lowers the use count of the descriptor holding the data: true when it fell below 1, false
    // when no descriptor holds them (or for the renderer's default texture).
    bool releaseXmlByHandle(pugi::xml_document* document);
    bool releaseTextureByHandle(JS_TEXTURE* texture);
    // The same for any loaded data (no default-texture test).
    bool releaseHandle(const void* data) { return releaseByHandle(data); }

    const std::map<std::string, std::unique_ptr<JS_RESOURCE>>& mainEntries() const { return main_; }
    const std::vector<std::unique_ptr<JC_REPOSITORY_GROUP>>& groups() const { return groups_; }

private:
    bool releaseByHandle(const void* data);
    // Finds the resource, makes its data with the getter and raises the use count, all under the lock.
    template <typename Data, typename Getter>
    Data* acquire(const std::string& name, Getter get);

    std::string password_;
    std::map<std::string, std::unique_ptr<JS_RESOURCE>> main_;
    std::vector<std::unique_ptr<JC_REPOSITORY_GROUP>> groups_;
    // The archives already named on stderr as unreadable.
    std::set<std::string> unreadableArchives_;
};

}  // namespace QEL
