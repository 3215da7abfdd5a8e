#pragma once
// Player profiles and the list of them. A JCPlayer is one player: a wide name, two volumes, two
// flags, counted items ("life", "hint_start", "error" and the like) and the saved progress of
// every pack and level. JCPlayerManager keeps all profiles, knows the current one, tells its
// delegate when that changes and writes every profile into players.xml in the save folder.
//
// players.xml:
//   <Players current="name of the current profile, or empty" version="format version">
//     <player name="..." sound_volume="%g" music_volume="%g" passed_tutorial="true|false"
//             game_cursor="true|false" ...>
//       <playeritems><item name="..." count="%d"/>...</playeritems>
//       <levels><level name="..."><param key="..." value="..."/>...</level>...</levels>   (when any)
//       <packs><pack name="..."><param key="..." value="..."/>...</pack>...</packs>       (when any)
//       ... (children of the game's own profile class)
//     </player>
//   </Players>
// Flags read as true when their first character is 1, T, t, Y or y; absent numbers read as 0.
// A file without "version" is of format 1. Readers that predate the attribute ignore it.
//
// Every save first keeps the file it replaces, when that is a good players file, as
// players.xml.bak: the last good copy, read when players.xml is missing or damaged. A file
// that is damaged, not a players file or of a newer format is never overwritten: it is moved
// aside (players.xml.corrupt, players.xml.newer; a number follows when the name is taken).

#include "engine/core/property_map.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// A binary input stream with its ok flag: every read happens only while the flag is set, and a
// read that comes up short clears it.
struct JCBinaryReader {
    explicit JCBinaryReader(std::istream& input) : stream(input) {}

    bool readBytes(void* data, std::size_t size);
    bool readU8(std::uint8_t& value);
    bool readU32(std::uint32_t& value);
    bool readI32(std::int32_t& value);
    bool readI64(std::int64_t& value);
    bool readF32(float& value);
    bool readF64(double& value);
    // An unsigned 32-bit byte length and that many bytes. A length beyond what the stream holds
    // clears the flag without allocating it.
    bool readText(std::string& text);

    std::istream& stream;
    bool ok = true;
};

// A binary output stream with its ok flag: every write happens only while the flag is set, and
// a failed write clears it. Numbers are little-endian.
struct JCBinaryWriter {
    explicit JCBinaryWriter(std::ostream& output) : stream(output) {}

    bool writeBytes(const void* data, std::size_t size);
    bool writeU8(std::uint8_t value);
    bool writeU32(std::uint32_t value);
    bool writeI32(std::int32_t value);
    bool writeI64(std::int64_t value);
    bool writeF32(float value);
    bool writeF64(double value);
    // Fails (clears the flag) for a text longer than an unsigned 32-bit length can say.
    bool writeText(const std::string& text);

    std::ostream& stream;
    bool ok = true;
};

class JCPlayer {
public:
    using Items = std::map<std::string, std::int32_t>;
    using Progress = std::map<std::string, JCPropertyMap>;

    JCPlayer() : serial_(nextSerial()) {}
    // A copy is another profile: it takes the values and a serial of its own.
    JCPlayer(const JCPlayer& other);
    JCPlayer& operator=(const JCPlayer&) = delete;
    virtual ~JCPlayer() = default;

    // Unique to this profile object for the whole run (never reused, unlike its address): what
    // remembers "the same profile" across a profile's removal and another's creation.
    std::uint64_t serial() const { return serial_; }

    // Reads the attributes and the children "playeritems", "levels" and "packs" of a "player"
    // element. Items insert or replace (a later item of the same name wins); a progress map whose
    // name is already stored is skipped (the first one stays).
    virtual void loadXml(pugi::xml_node element);
    // Writes the attributes and children above into the element.
    virtual void saveXml(pugi::xml_node element) const;
    // The binary form: name, volumes, flags and items (progress maps are not part of it).
    virtual void readBinary(JCBinaryReader& input);
    virtual void writeBinary(JCBinaryWriter& output) const;

    const std::wstring& name() const { return name_; }
    void setName(const std::wstring& name) { name_ = name; }
    std::string nameUtf8() const;

    float soundVolume() const { return soundVolume_; }
    void setSoundVolume(float volume) { soundVolume_ = volume; }
    float musicVolume() const { return musicVolume_; }
    void setMusicVolume(float volume) { musicVolume_ = volume; }
    bool passedTutorial() const { return passedTutorial_; }
    void setPassedTutorial(bool passed) { passedTutorial_ = passed; }
    // True selects the game's own cursor, false the system cursor.
    bool gameCursor() const { return gameCursor_; }
    void setGameCursor(bool gameCursor) { gameCursor_ = gameCursor; }

    Items& items() { return items_; }
    const Items& items() const { return items_; }
    // The count of an item; 0 when the profile has no such item.
    std::int32_t item(const std::string& name) const;
    void setItem(const std::string& name, std::int32_t count) { items_[name] = count; }

    const Progress& packProgress() const { return packProgress_; }
    const Progress& levelProgress() const { return levelProgress_; }
    // The stored map of a pack or level; null when there is none.
    JCPropertyMap* findPackProgress(const std::string& pack);
    JCPropertyMap* findLevelProgress(const std::string& level);
    // Insert a copy of the map under the name, or assign it to the map stored there.
    void setPackProgress(const std::string& pack, const JCPropertyMap& progress);
    void setLevelProgress(const std::string& level, const JCPropertyMap& progress);

private:
    static std::uint64_t nextSerial();

    std::uint64_t serial_;
    Items items_;
    Progress packProgress_;
    Progress levelProgress_;
    std::wstring name_;
    float soundVolume_ = 50.0f;
    float musicVolume_ = 50.0f;
    bool passedTutorial_ = false;
    bool gameCursor_ = true;
};

class JCPlayerManager;

// Told about the profile list: the game object.
class JIPlayerManagerDelegate {
public:
    virtual ~JIPlayerManagerDelegate() = default;
    // Before a selection replaces the current profile (also when it selects that profile again):
    // the profile that stops being current, still in the list. Nothing by default.
    virtual void onCurrentPlayerLeaving(JCPlayerManager* manager, JCPlayer* outgoing) {
        (void)manager;
        (void)outgoing;
    }
    // After every selection of a current profile.
    virtual void onCurrentPlayerChanged(JCPlayerManager* manager, JCPlayer* player) = 0;
    // After the players file was read, or found missing or damaged.
    virtual void onPlayersLoaded(JCPlayerManager* manager) = 0;
};

class JCPlayerManager {
public:
    // The file name of the players file inside the save folder, and of its last good copy.
    static constexpr const char* fileName = "players.xml";
    static constexpr const char* backupFileName = "players.xml.bak";
    // The format this program writes and the newest it reads.
    static constexpr std::int32_t formatVersion = 1;
    // Tells the player something about the players file they need to know.
    using Notice = std::function<void(const std::string& text)>;

    JCPlayerManager() = default;
    JCPlayerManager(const JCPlayerManager&) = delete;
    JCPlayerManager& operator=(const JCPlayerManager&) = delete;
    ~JCPlayerManager() = default;

    void setDelegate(JIPlayerManagerDelegate* delegate) { delegate_ = delegate; }
    JIPlayerManagerDelegate* delegate() const { return delegate_; }

    // The current profile; null when none is selected.
    JCPlayer* current() const { return current_; }
    const std::vector<std::unique_ptr<JCPlayer>>& players() const { return players_; }
    std::size_t size() const { return players_.size(); }
    bool empty() const { return players_.empty(); }

    // Appends the profile at the end of the list (no selection, no delegate call); returns it.
    JCPlayer* addPlayer(std::unique_ptr<JCPlayer> player);
    // The first profile whose name equals the text exactly; null when none.
    JCPlayer* findByName(const std::wstring& name) const;
    // Makes the first profile of that name current and tells the delegate (the outgoing profile
    // first, when there is one); false, and nothing changes, when no profile has the name.
    bool selectByName(const std::wstring& name);
    // The same by the given profile's name; false for null.
    bool selectPlayer(const JCPlayer* player);
    // Removes and deletes the first profile of that name; a current one leaves no profile
    // current. The delegate is not told. False when no profile has the name.
    bool removePlayer(const std::wstring& name);
    // The names of all profiles in list order.
    std::vector<std::wstring> playerNames() const;
    // Deletes every profile; none is current afterwards.
    void clear();

    // Writes players.xml into the save folder (created with its parents when missing). The file
    // is replaced as a whole: a failed save leaves the previous file as it was. A good file about
    // to be replaced becomes players.xml.bak first; a damaged, foreign or newer one is moved aside
    // instead, and one that cannot be read is left alone and nothing is saved. Nothing is
    // written before the saved profiles have been read (see markPlayersRead), so that a run that
    // never read them cannot replace them with an empty list. Returns an empty text on success,
    // else what went wrong.
    std::string save(const std::string& saveFolder) const;
    // The document that save writes.
    void buildDocument(pugi::xml_document& document) const;

    // Set once the saved profiles were read, or found missing, or a damaged file was moved aside.
    void markPlayersRead() { playersRead_ = true; }
    bool playersRead() const { return playersRead_; }

    // How the player is told (by default the engine's message box, which never blocks a headless
    // run). Only the first text of a run reaches the player; later ones go to stderr.
    void setNotice(Notice notice) { notice_ = std::move(notice); }
    void tellPlayer(const std::string& text);

private:
    JCPlayer* current_ = nullptr;
    std::vector<std::unique_ptr<JCPlayer>> players_;
    JIPlayerManagerDelegate* delegate_ = nullptr;
    bool playersRead_ = false;
    Notice notice_;
    bool playerTold_ = false;
};

// What a players file on disk holds.
enum class JCPlayersFileState {
    missing,     // nothing at the path
    unreadable,  // something is there but cannot be read (no permission, a folder)
    damaged,     // not well-formed XML, or no element
    foreign,     // XML, but not a players file of a format this program knows
    newer,       // a players file of a newer format
    good,
};

struct JCPlayersFile {
    JCPlayersFileState state = JCPlayersFileState::missing;
    std::string reason;            // why it is not good, for messages
    std::string bytes;             // the bytes read
    pugi::xml_document document;   // the parsed file; its root is "Players" when good
};

// Reads the players file at the path and says what it holds.
void inspectPlayersFile(const std::string& path, JCPlayersFile& file);
// Moves a players file that must not be overwritten aside: to path + ".newer" for a newer
// format, else path + ".corrupt", with 1, 2 ... appended while the name is taken. The new path,
// or an empty text when it could not be moved.
std::string movePlayersFileAside(const std::string& path, JCPlayersFileState state);

// Numbers of the players file, in the classic "C" notation whatever the process locale.
std::string playersFileNumber(double value);     // printf "%g"
std::string playersFileInteger(std::int64_t value);  // printf "%d"
// A decimal number at the start of the text after white space ("300.7", "+2", "1e3"); 0 when
// there is none or it is infinite, NaN for "nan" (the reader gives such a value a default).
double readPlayersFileDecimal(const char* text);
