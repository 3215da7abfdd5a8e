/*
 * Builds named sound groups from an XML tree and drives them. load fills ordered maps of groups
 * and entries, acquireSounds and releaseSounds trade each entry's sound handle with the
 * repository, and play and the playlist methods stop, replay and set the gain of those handles.
 * Both maps are std::map, so begin() is the smallest name and upper_bound gives the next name,
 * which is how a playlist walks its group. update is the only timed step: it sums frame time and,
 * once the interval is reached, advances every active playlist. A group's current_ points into its
 * own map and is cleared when the entry it names is replaced or deleted.
 */
#include "engine/platform/sound_groups.h"

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/platform/sound_manager.h"
#include "engine/resources/repository.h"

namespace {

const char* const kEffectsGroup = "sounds";

}  // namespace

// ---------------------------------------------------------------- entry

void JCSoundEntry::load(const pugi::xml_node& node) {
    name = node.attribute("name").value();
    path = node.attribute("path").value();
    // XML booleans: true when the first character is 1, T, t, Y or y.
    looped = node.attribute("looped").as_bool(false);
    streamed = node.attribute("streamed").as_bool(false);
    // The count is kept as read and passed on to the repository when the sound is acquired.
    bufferCount = QEL::readInt(node.attribute("cnt_buffers").value());
}

// ---------------------------------------------------------------- group

JCSoundGroup::~JCSoundGroup() {
    clear();
}

void JCSoundGroup::load(const pugi::xml_node& node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        auto entry = std::make_unique<JCSoundEntry>();
        entry->load(child);
        // The key is copied before the move, because entry is empty once it has been moved into
        // the map.
        const std::string key = entry->name;
        if (current_ != nullptr && current_->name == key) {
            current_ = nullptr;  // the entry it named is replaced
        }
        // operator[] inserts or overwrites, so a repeated name deletes the earlier entry object.
        entries_[key] = std::move(entry);
    }
}

void JCSoundGroup::acquireSounds() {
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    if (repository == nullptr) {
        return;
    }
    // Entries that already hold a sound are skipped, so a second call takes no second use count.
    for (const auto& [name, entry] : entries_) {
        if (entry->sound != nullptr) {
            continue;
        }
        entry->sound = repository->acquireSound(entry->path, entry->bufferCount, entry->streamed);
    }
}

void JCSoundGroup::releaseSounds() {
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    for (const auto& [name, entry] : entries_) {
        if (entry->sound == nullptr) {
            continue;
        }
        // Without a repository the handle is only forgotten.
        if (repository != nullptr) {
            repository->releaseHandle(entry->sound);
        }
        // A collection may free the sound now: the entry must not reach it any more.
        entry->sound = nullptr;
    }
}

JCSoundEntry* JCSoundGroup::find(const std::string& name) {
    const auto it = entries_.find(name);
    return it != entries_.end() ? it->second.get() : nullptr;
}

void JCSoundGroup::restart(JCSoundEntry& entry) {
    // Stopping first rewinds the decoder and frees the source, so play starts again from the
    // beginning instead of returning at once for a sound that still plays.
    entry.sound->stop();
    entry.sound->play();
    entry.sound->setGain(volume_);  // only when the play found a source
}

void JCSoundGroup::setVolume(float volume) {
    volume_ = volume;
    for (const auto& [name, entry] : entries_) {
        if (entry->sound != nullptr) {
            entry->sound->setGain(volume_);
        }
    }
}

std::int32_t JCSoundGroup::startPlaylist() {
    if (entries_.empty()) {
        return -1;
    }
    current_ = entries_.begin()->second.get();
    // An entry without a sound, or one in a muted group, still becomes current, and the playlist
    // moves past it on the next tick.
    if (current_->sound != nullptr && volume_ > 0.0f) {
        restart(*current_);
    }
    playlistActive_ = true;
    return 1;
}

void JCSoundGroup::advancePlaylist() {
    if (!playlistActive_ || entries_.empty()) {
        return;
    }
    // Only a current entry whose source still plays holds the playlist; a missing entry, a missing
    // sound or a stopped source lets it move on.
    if (current_ != nullptr && current_->sound != nullptr && current_->sound->isSourcePlaying()) {
        return;
    }
    // upper_bound finds the first name after the current one, and with no current entry the list
    // starts again from the first name. Example: names a, b, c with c current gives end, which
    // wraps to a.
    auto next = current_ != nullptr ? entries_.upper_bound(current_->name) : entries_.begin();
    if (next == entries_.end()) {
        next = entries_.begin();
    }
    current_ = next->second.get();
    if (current_->sound != nullptr && volume_ > 0.0f) {
        restart(*current_);
    }
}

void JCSoundGroup::clear() {
    current_ = nullptr;
    entries_.clear();
}

// ---------------------------------------------------------------- groups

JCSoundGroups::~JCSoundGroups() {
    clear();
}

std::int32_t JCSoundGroups::load(const pugi::xml_node& root) {
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        auto group = std::make_unique<JCSoundGroup>();
        group->load(child);
        groups_[child.attribute("name").value()] = std::move(group);
    }
    return 1;
}

JCSoundGroup* JCSoundGroups::find(const std::string& name) {
    const auto it = groups_.find(name);
    return it != groups_.end() ? it->second.get() : nullptr;
}

std::int32_t JCSoundGroups::play(const std::string& name) {
    // Only the group named by kEffectsGroup is searched; name is an entry name inside it.
    JCSoundGroup* group = find(kEffectsGroup);
    if (group == nullptr) {
        return -1;
    }
    JCSoundEntry* entry = group->find(name);
    if (entry == nullptr || entry->sound == nullptr) {
        return -1;
    }
    // A muted group counts as success without touching the sound.
    if (group->volume() <= 0.0f) {
        return 1;
    }
    entry->sound->stop();
    entry->sound->play();
    entry->sound->setGain(group->volume());
    return 1;
}

void JCSoundGroups::update() {
    if (!timerEnabled_) {
        return;
    }
    accumulator_ += QEL::gEngineCallbacks.frameTime;
    // The count goes back to 0 rather than keeping the remainder. Example: an interval of 1.0 and
    // frames of 0.3 reach 1.2 on the fourth frame, which advances the playlists and restarts the
    // count at 0.
    if (accumulator_ < interval_) {
        return;
    }
    accumulator_ = 0.0f;
    for (const auto& [name, group] : groups_) {
        if (group->playlistActive()) {
            group->advancePlaylist();
        }
    }
}

void JCSoundGroups::clear() {
    groups_.clear();
}
