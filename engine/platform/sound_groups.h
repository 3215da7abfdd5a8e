#pragma once
// Sound groups read from sound.xml: named groups of named entries, each entry a sound resource
// of the repository. Effects play by name from the group "sounds" at that group's volume; any
// group can run as a playlist that moves on to its next entry (in name order, round again after
// the last) on the first timer tick after the current one has ended.
//
// sound.xml: the root element has one child per group (any element name) with "name"; each
// group has one child per entry with "name", "path" (resource name), "streamed" (true: the sound
// is decoded whole when it is created; false or absent: it is streamed), "cnt_buffers" and
// "looped" (stored; no entry loops). A name that occurs twice replaces the earlier one.
//
// Main thread (play, volume, playlist) and the loader thread (load and acquire during set-up);
// the sound operations take the sound lock themselves.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace QEL {
class JC_SOUND;
}

class JCSoundEntry {
public:
    // Reads the entry's attributes.
    void load(const pugi::xml_node& node);

    std::string name;
    std::string path;                // resource name of the Ogg Vorbis data
    bool looped = false;             // stored, not used
    bool streamed = false;           // true: decoded whole into one buffer
    std::int32_t bufferCount = 0;
    QEL::JC_SOUND* sound = nullptr;  // none until acquired
};

class JCSoundGroup {
public:
    JCSoundGroup() = default;
    ~JCSoundGroup();
    JCSoundGroup(const JCSoundGroup&) = delete;
    JCSoundGroup& operator=(const JCSoundGroup&) = delete;

    // One entry per child element.
    void load(const pugi::xml_node& node);
    // Takes the sound of every entry that has none from the repository (loading it when needed)
    // and holds it (use count + 1). An entry whose resource is missing or not Ogg Vorbis stays
    // without sound.
    void acquireSounds();
    // Gives every entry's sound back to the repository (use count - 1); the entries forget them.
    void releaseSounds();

    JCSoundEntry* find(const std::string& name);

    // Stores the volume and sets it as the gain of every entry's sound that holds a source.
    void setVolume(float volume);
    float volume() const { return volume_; }

    // -1 for an empty group. Otherwise the first entry in name order becomes current and starts
    // (when it has a sound and the volume is above 0); the playlist is active; 1.
    std::int32_t startPlaylist();
    // While the current entry's sound plays, nothing; otherwise the next entry becomes current and
    // starts (when it has a sound and the volume is above 0).
    void advancePlaylist();
    bool playlistActive() const { return playlistActive_; }
    const JCSoundEntry* currentEntry() const { return current_; }

    // Deletes every entry (the two are one operation).
    void clear();
    void deleteEntries() { clear(); }

    const std::map<std::string, std::unique_ptr<JCSoundEntry>>& entries() const { return entries_; }

private:
    // Stops the entry's sound, plays it from its start and gives it the group volume.
    void restart(JCSoundEntry& entry);

    std::map<std::string, std::unique_ptr<JCSoundEntry>> entries_;
    float volume_ = 1.0f;
    bool playlistActive_ = false;
    JCSoundEntry* current_ = nullptr;
};

class JCSoundGroups {
public:
    JCSoundGroups() = default;
    ~JCSoundGroups();
    JCSoundGroups(const JCSoundGroups&) = delete;
    JCSoundGroups& operator=(const JCSoundGroups&) = delete;

    // One group per child of the root element (volume 1.0, playlist off, name from "name", empty
    // when absent). Returns 1.
    std::int32_t load(const pugi::xml_node& root);
    // Null when there is no such group.
    JCSoundGroup* find(const std::string& name);

    // Plays the entry of the group "sounds" from its start at the group volume: 1; -1 when the
    // group, the entry or its sound is missing. At a volume of 0 or below: 1 and nothing plays.
    std::int32_t play(const std::string& name);

    // The playlist timer, once per drawn frame: when enabled, adds the frame time (slot 0) and,
    // once a whole interval has passed, restarts the count and advances every active playlist
    // in group-name order.
    void update();
    void setPlaylistTimerEnabled(bool enabled) { timerEnabled_ = enabled; }
    bool playlistTimerEnabled() const { return timerEnabled_; }
    void setPlaylistInterval(float seconds) { interval_ = seconds; }
    float playlistInterval() const { return interval_; }
    void setPlaylistAccumulator(float seconds) { accumulator_ = seconds; }
    float playlistAccumulator() const { return accumulator_; }

    // Deletes every group with its entries.
    void clear();

    const std::map<std::string, std::unique_ptr<JCSoundGroup>>& groups() const { return groups_; }

private:
    std::map<std::string, std::unique_ptr<JCSoundGroup>> groups_;
    bool timerEnabled_ = false;
    float interval_ = 1.0f;
    float accumulator_ = 0.0f;
};
