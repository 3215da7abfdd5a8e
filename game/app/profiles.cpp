/*
 * Reads and writes player profiles and the players file that holds them. The binary streams keep
 * values fixed-width and little-endian, and numbers become text through to_chars and from_chars.
 * JCPlayer maps its name, volumes, flags, items and progress to an XML element; its binary form
 * carries everything but the progress. JCPlayerManager owns the profiles, tracks the current one,
 * and saves them all as one "Players" document. Before a save, inspectPlayersFile classifies the
 * file on disk: a good one is copied to the backup name, and a damaged, foreign or newer one is
 * renamed aside by movePlayersFileAside.
 */
#include "game/app/profiles.h"

#include "engine/core/text.h"
#include "engine/os/files.h"
#include "engine/os/message_box.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

// ---------------------------------------------------------------- binary streams

namespace {

// Assembles the value lowest byte first, so the result does not depend on the host. Bytes 01 02 00
// 00 read as a uint32 give 513. On a failed read `value` is left unchanged.
template <typename Unsigned>
bool readLittleEndian(JCBinaryReader& input, Unsigned& value) {
    unsigned char bytes[sizeof(Unsigned)] = {};
    if (!input.readBytes(bytes, sizeof bytes)) {
        return false;
    }
    Unsigned result = 0;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        result |= static_cast<Unsigned>(bytes[i]) << (8 * i);
    }
    value = result;
    return true;
}

template <typename Unsigned>
bool writeLittleEndian(JCBinaryWriter& output, Unsigned value) {
    // Emits the lowest byte first: 513 as a uint32 comes out as 01 02 00 00.
    unsigned char bytes[sizeof(Unsigned)];
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    return output.writeBytes(bytes, sizeof bytes);
}

}  // namespace

bool JCBinaryReader::readBytes(void* data, std::size_t size) {
    // Once a read has failed every later one fails too, so a caller can read many fields and check
    // ok once.
    if (!ok) {
        return false;
    }
    stream.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    // A short read at the stream's end counts as a failure, not only a bad stream.
    ok = static_cast<std::size_t>(stream.gcount()) == size && !stream.bad();
    return ok;
}

bool JCBinaryReader::readU8(std::uint8_t& value) { return readLittleEndian(*this, value); }
bool JCBinaryReader::readU32(std::uint32_t& value) { return readLittleEndian(*this, value); }

bool JCBinaryReader::readI32(std::int32_t& value) {
    std::uint32_t bits = 0;
    if (!readU32(bits)) {
        return false;
    }
    // The bits are taken as they are: 0xFFFFFFFF gives -1.
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool JCBinaryReader::readI64(std::int64_t& value) {
    std::uint64_t bits = 0;
    if (!readLittleEndian(*this, bits)) {
        return false;
    }
    value = static_cast<std::int64_t>(bits);
    return true;
}

bool JCBinaryReader::readF32(float& value) {
    std::uint32_t bits = 0;
    if (!readU32(bits)) {
        return false;
    }
    // memcpy carries the bit pattern across with no numeric conversion.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool JCBinaryReader::readF64(double& value) {
    std::uint64_t bits = 0;
    if (!readLittleEndian(*this, bits)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool JCBinaryReader::readText(std::string& text) {
    std::uint32_t length = 0;
    if (!readU32(length)) {
        return false;
    }
    // Piece by piece, so that a damaged length fails at the stream's end instead of allocating it.
    std::string result;
    char piece[4096];
    std::uint32_t left = length;
    while (left > 0) {
        const std::uint32_t size = std::min<std::uint32_t>(left, sizeof piece);
        if (!readBytes(piece, size)) {
            return false;
        }
        result.append(piece, size);
        left -= size;
    }
    // `text` changes only when every byte of the length arrived.
    text = std::move(result);
    return true;
}

bool JCBinaryWriter::writeBytes(const void* data, std::size_t size) {
    if (!ok) {
        return false;
    }
    stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A stream failure sticks in ok and stops every later write.
    ok = static_cast<bool>(stream);
    return ok;
}

bool JCBinaryWriter::writeU8(std::uint8_t value) { return writeLittleEndian(*this, value); }
bool JCBinaryWriter::writeU32(std::uint32_t value) { return writeLittleEndian(*this, value); }
bool JCBinaryWriter::writeI32(std::int32_t value) { return writeU32(static_cast<std::uint32_t>(value)); }
bool JCBinaryWriter::writeI64(std::int64_t value) {
    return writeLittleEndian(*this, static_cast<std::uint64_t>(value));
}

bool JCBinaryWriter::writeF32(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return writeU32(bits);
}

bool JCBinaryWriter::writeF64(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return writeLittleEndian(*this, bits);
}

bool JCBinaryWriter::writeText(const std::string& text) {
    // The length prefix is 32 bits, so a longer text marks the writer failed and writes nothing.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        ok = false;
        return false;
    }
    return writeU32(static_cast<std::uint32_t>(text.size())) && writeBytes(text.data(), text.size());
}

// ---------------------------------------------------------------- numbers and flags

std::string playersFileNumber(double value) {
    char buffer[64];
    // Uses the general format with 6 significant digits: 0.75 gives "0.75" and 1234567 gives
    // "1.23457e+06".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string playersFileInteger(std::int64_t value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double readPlayersFileDecimal(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    // from_chars skips no whitespace, so the six whitespace characters are passed over here.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v') {
        ++text;
    }
    // from_chars rejects a leading '+', so it is stepped over here and "+2.5" reads 2.5.
    if (*text == '+') {
        ++text;
    }
    double value = 0.0;
    const auto result = std::from_chars(text, text + std::strlen(text), value);
    // Unreadable or out-of-range text and infinity give 0. Trailing text is ignored, so "3x" reads
    // 3. "nan" comes through as NaN, which callers can test for.
    if (result.ec != std::errc() || std::isinf(value)) {
        return 0.0;
    }
    return value;
}

// ---------------------------------------------------------------- JCPlayer

namespace {

// Element children only: text between elements is no item, level or pack.
pugi::xml_node nextElement(pugi::xml_node node) {
    do {
        node = node.next_sibling();
    } while (node && node.type() != pugi::node_element);
    return node;
}

pugi::xml_node firstElement(pugi::xml_node parent) {
    pugi::xml_node node = parent.first_child();
    while (node && node.type() != pugi::node_element) {
        node = node.next_sibling();
    }
    return node;
}

void loadProgress(pugi::xml_node list, JCPlayer::Progress& progress) {
    for (pugi::xml_node entry = firstElement(list); entry; entry = nextElement(entry)) {
        // try_emplace keeps the first entry of a name. A later entry of the same name is skipped
        // without being read.
        const auto [stored, inserted] = progress.try_emplace(entry.attribute("name").value());
        if (inserted) {
            stored->second.loadXml(entry);
        }
    }
}

void saveProgress(pugi::xml_node element, const char* listName, const char* entryName,
                  const JCPlayer::Progress& progress) {
    // An empty map writes no list element at all. On reading, a missing list is just empty,
    // because firstElement of a null node finds nothing.
    if (progress.empty()) {
        return;
    }
    pugi::xml_node list = element.append_child(listName);
    for (const auto& [name, map] : progress) {
        pugi::xml_node entry = list.append_child(entryName);
        entry.append_attribute("name").set_value(name.c_str());
        map.saveXml(entry);
    }
}

const char* flagText(bool value) { return value ? "true" : "false"; }

void setProgress(JCPlayer::Progress& progress, const std::string& name, const JCPropertyMap& map) {
    const auto found = progress.find(name);
    if (found != progress.end()) {
        // Replaces the whole map, so keys the old entry had and the new one lacks are dropped.
        found->second = map;
    } else {
        progress.emplace(name, map);
    }
}

}  // namespace

void JCPlayer::loadXml(pugi::xml_node element) {
    // A missing attribute reads as empty text. For the volumes that gives 0 through
    // readPlayersFileDecimal.
    name_ = QEL::utf8ToWide(element.attribute("name").value());
    soundVolume_ = static_cast<float>(readPlayersFileDecimal(element.attribute("sound_volume").value()));
    musicVolume_ = static_cast<float>(readPlayersFileDecimal(element.attribute("music_volume").value()));
    passedTutorial_ = QEL::readFlag(element.attribute("passed_tutorial").value());
    gameCursor_ = QEL::readFlag(element.attribute("game_cursor").value());

    // Every element after the first "item" is read as an item, whatever its name. Items overwrite
    // counts already held, while loadProgress keeps progress already present under a name.
    for (pugi::xml_node item = element.child("playeritems").child("item"); item; item = nextElement(item)) {
        items_[item.attribute("name").value()] = QEL::readInt(item.attribute("count").value());
    }
    loadProgress(element.child("levels"), levelProgress_);
    loadProgress(element.child("packs"), packProgress_);
}

void JCPlayer::saveXml(pugi::xml_node element) const {
    // Writes the attributes and children that loadXml reads. The volumes keep 6 significant
    // digits.
    element.append_attribute("name").set_value(nameUtf8().c_str());
    element.append_attribute("sound_volume").set_value(playersFileNumber(soundVolume_).c_str());
    element.append_attribute("music_volume").set_value(playersFileNumber(musicVolume_).c_str());
    element.append_attribute("passed_tutorial").set_value(flagText(passedTutorial_));
    element.append_attribute("game_cursor").set_value(flagText(gameCursor_));

    pugi::xml_node items = element.append_child("playeritems");
    for (const auto& [name, count] : items_) {
        pugi::xml_node item = items.append_child("item");
        item.append_attribute("name").set_value(name.c_str());
        item.append_attribute("count").set_value(playersFileInteger(count).c_str());
    }
    saveProgress(element, "levels", "level", levelProgress_);
    saveProgress(element, "packs", "pack", packProgress_);
}

void JCPlayer::readBinary(JCBinaryReader& input) {
    // The fields come in a fixed order. A failed read leaves that field, and through the reader's
    // sticky ok every later one, unchanged.
    std::string name;
    if (input.readText(name)) {
        name_ = QEL::utf8ToWide(name);
    }
    input.readF32(soundVolume_);
    input.readF32(musicVolume_);
    std::uint8_t flag = 0;
    if (input.readU8(flag)) {
        passedTutorial_ = flag != 0;
    }
    if (input.readU8(flag)) {
        gameCursor_ = flag != 0;
    }
    std::uint32_t count = 0;
    // Without an item count the profile keeps its old items.
    if (!input.readU32(count)) {
        return;
    }
    // input.ok stops the loop at the first failure, so a damaged count such as 4 billion ends at
    // the stream's end.
    for (std::uint32_t i = 0; i < count && input.ok; ++i) {
        std::string itemName;
        std::int32_t itemCount = 0;
        if (input.readText(itemName) && input.readI32(itemCount)) {
            items_[itemName] = itemCount;
        }
    }
}

void JCPlayer::writeBinary(JCBinaryWriter& output) const {
    output.writeText(nameUtf8());
    output.writeF32(soundVolume_);
    output.writeF32(musicVolume_);
    output.writeU8(passedTutorial_ ? 1 : 0);
    output.writeU8(gameCursor_ ? 1 : 0);
    // The count prefix is 32 bits, so a larger map marks the writer failed before any item is
    // written.
    if (items_.size() > std::numeric_limits<std::uint32_t>::max()) {
        output.ok = false;
        return;
    }
    output.writeU32(static_cast<std::uint32_t>(items_.size()));
    for (const auto& [name, count] : items_) {
        output.writeText(name);
        output.writeI32(count);
    }
}

std::string JCPlayer::nameUtf8() const { return QEL::wideToUtf8(name_); }

std::uint64_t JCPlayer::nextSerial() {
    // The counter is atomic, so copies made on different threads still get distinct serials; the
    // first serial is 1.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// A copy takes the other's data but a fresh serial, so the copy and its source can be told apart.
JCPlayer::JCPlayer(const JCPlayer& other)
    : serial_(nextSerial()),
      items_(other.items_),
      packProgress_(other.packProgress_),
      levelProgress_(other.levelProgress_),
      name_(other.name_),
      soundVolume_(other.soundVolume_),
      musicVolume_(other.musicVolume_),
      passedTutorial_(other.passedTutorial_),
      gameCursor_(other.gameCursor_) {}

std::int32_t JCPlayer::item(const std::string& name) const {
    const auto found = items_.find(name);
    // An unknown item counts as 0.
    return found != items_.end() ? found->second : 0;
}

JCPropertyMap* JCPlayer::findPackProgress(const std::string& pack) {
    const auto found = packProgress_.find(pack);
    return found != packProgress_.end() ? &found->second : nullptr;
}

JCPropertyMap* JCPlayer::findLevelProgress(const std::string& level) {
    const auto found = levelProgress_.find(level);
    return found != levelProgress_.end() ? &found->second : nullptr;
}

void JCPlayer::setPackProgress(const std::string& pack, const JCPropertyMap& progress) {
    setProgress(packProgress_, pack, progress);
}

void JCPlayer::setLevelProgress(const std::string& level, const JCPropertyMap& progress) {
    setProgress(levelProgress_, level, progress);
}

// ---------------------------------------------------------------- JCPlayerManager

JCPlayer* JCPlayerManager::addPlayer(std::unique_ptr<JCPlayer> player) {
    if (player == nullptr) {
        // Null is refused. Otherwise the manager takes ownership and returns the profile's
        // address, which stays valid while the profile is in the list.
        return nullptr;
    }
    players_.push_back(std::move(player));
    return players_.back().get();
}

JCPlayer* JCPlayerManager::findByName(const std::wstring& name) const {
    // Names are compared exactly, and the first match wins when two profiles share a name.
    for (const auto& player : players_) {
        if (player->name() == name) {
            return player.get();
        }
    }
    return nullptr;
}

bool JCPlayerManager::selectByName(const std::wstring& name) {
    JCPlayer* player = findByName(name);
    if (player == nullptr) {
        return false;
    }
    // The leaving callback runs only when a profile was current, and before current_ changes.
    // Selecting the current profile again runs both callbacks.
    if (delegate_ != nullptr && current_ != nullptr) {
        delegate_->onCurrentPlayerLeaving(this, current_);
    }
    current_ = player;
    if (delegate_ != nullptr) {
        delegate_->onCurrentPlayerChanged(this, player);
    }
    return true;
}

bool JCPlayerManager::selectPlayer(const JCPlayer* player) {
    return player != nullptr && selectByName(player->name());
}

bool JCPlayerManager::removePlayer(const std::wstring& name) {
    const auto found = std::find_if(players_.begin(), players_.end(), [&name](const std::unique_ptr<JCPlayer>& player) {
        return player->name() == name;
    });
    if (found == players_.end()) {
        return false;
    }
    // Removing the current profile leaves none current, and no delegate callback runs.
    if (found->get() == current_) {
        current_ = nullptr;
    }
    players_.erase(found);
    return true;
}

std::vector<std::wstring> JCPlayerManager::playerNames() const {
    std::vector<std::wstring> names;
    names.reserve(players_.size());
    for (const auto& player : players_) {
        names.push_back(player->name());
    }
    return names;
}

void JCPlayerManager::clear() {
    current_ = nullptr;
    players_.clear();
}

void JCPlayerManager::buildDocument(pugi::xml_document& document) const {
    document.reset();
    pugi::xml_node root = document.append_child("Players");
    // The current profile is stored by its name, and the attribute is empty when none is current.
    root.append_attribute("current").set_value(current_ != nullptr ? current_->nameUtf8().c_str() : "");
    root.append_attribute("version").set_value(playersFileInteger(formatVersion).c_str());
    for (const auto& player : players_) {
        player->saveXml(root.append_child("player"));
    }
}

std::string JCPlayerManager::save(const std::string& saveFolder) const {
    const std::string path = saveFolder + fileName;
    std::string problem;
    // playersRead_ keeps a file whose profiles this manager never loaded from being overwritten.
    if (!playersRead_) {
        problem = "the saved profiles were never read, so they are left as they are";
    } else if (saveFolder.empty() || saveFolder.front() != '/') {
        // A relative path would land in whatever the working folder is (the Resources folder).
        problem = "no folder for saves is known";
    } else if (!os::isFolder(saveFolder) && !os::makeFolders(saveFolder)) {
        problem = "the save folder " + saveFolder + " cannot be created";
    } else {
        // What the save is about to replace: only a good players file may be replaced, and it
        // stays as the last good copy.
        JCPlayersFile existing;
        inspectPlayersFile(path, existing);
        // A missing file needs nothing before the write. An unreadable one stops the save and is
        // not moved.
        switch (existing.state) {
        case JCPlayersFileState::missing:
            break;
        case JCPlayersFileState::unreadable:
            problem = existing.reason + ", so it is left as it is";
            break;
        case JCPlayersFileState::damaged:
        case JCPlayersFileState::foreign:
        case JCPlayersFileState::newer: {
            // Damaged, foreign and newer files are renamed aside before the new file is written.
            // When the rename fails the save stops.
            const std::string kept = movePlayersFileAside(path, existing.state);
            if (kept.empty()) {
                problem = existing.reason + " and cannot be moved aside";
            } else {
                std::fprintf(stderr, "%s; it was kept as %s\n", existing.reason.c_str(), kept.c_str());
            }
            break;
        }
        case JCPlayersFileState::good: {
            std::string error;
            if (!os::writeFileReplacing(saveFolder + backupFileName, existing.bytes, &error)) {
                // The new file is still written: it is as good as the copy that could not be kept.
                std::fprintf(stderr, "%s was not kept: %s\n", backupFileName, error.c_str());
            }
            break;
        }
        }
        if (problem.empty()) {
            pugi::xml_document document;
            buildDocument(document);
            std::ostringstream text;
            // The document is written with tab indentation, UTF-8 encoding and pugixml's default
            // formatting.
            document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
            std::string error;
            if (!os::writeFileReplacing(path, text.str(), &error)) {
                problem = error;
            }
        }
    }
    // Success answers the empty text. A failure is printed and answered with the file name in
    // front.
    if (problem.empty()) {
        return problem;
    }
    const std::string message = std::string(fileName) + " was not saved: " + problem;
    std::fprintf(stderr, "%s\n", message.c_str());
    return message;
}

void JCPlayerManager::tellPlayer(const std::string& text) {
    // Only the first message reaches the player; later ones go to standard error only.
    if (playerTold_) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    playerTold_ = true;
    // A set notice callback takes the place of the message box.
    if (notice_) {
        notice_(text);
    } else {
        os::showMessageBox("Player profiles", text, nullptr, os::MessageBoxIcon::warning);
    }
}

// ---------------------------------------------------------------- the file on disk

namespace {

// The file's bytes; false when it cannot be opened or a read fails (a folder, no permission).
bool readWholeFile(const std::string& path, std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[16384];
    std::size_t count = 0;
    // Reads in 16 KiB pieces until fread returns 0. Then ferror tells a failed read from the end
    // of the file.
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// The whole text as a number; false when it is not one.
bool wholeNumber(const char* text, std::int64_t& value) {
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    // The whole text must be a number: "2" passes, while "2a" and " 2" fail.
    return result.ec == std::errc() && result.ptr == end && result.ptr != text;
}

}  // namespace

void inspectPlayersFile(const std::string& path, JCPlayersFile& file) {
    // Every output is reset first, so a reused JCPlayersFile keeps nothing from an earlier
    // inspection.
    file.bytes.clear();
    file.reason.clear();
    file.document.reset();
    if (!os::exists(path)) {
        file.state = JCPlayersFileState::missing;
        file.reason = path + " does not exist";
        return;
    }
    if (!readWholeFile(path, file.bytes)) {
        file.state = JCPlayersFileState::unreadable;
        file.reason = path + " cannot be read";
        return;
    }
    const pugi::xml_parse_result parsed = file.document.load_buffer(file.bytes.data(), file.bytes.size());
    const pugi::xml_node root = file.document.document_element();
    // A parse error, or a document without a root element, marks the file damaged. The reason
    // carries pugixml's description and byte offset.
    if (!parsed || !root) {
        file.state = JCPlayersFileState::damaged;
        file.reason = path + " is damaged (" +
                      (parsed ? std::string("it holds no element")
                              : std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset)) +
                      ")";
        return;
    }
    if (std::strcmp(root.name(), "Players") != 0) {
        file.state = JCPlayersFileState::foreign;
        file.reason = path + " is no players file (its root element is \"" + root.name() + "\")";
        return;
    }
    std::int64_t version = 1;  // files from before the attribute
    const pugi::xml_attribute versionAttribute = root.attribute("version");
    // A version that is not a whole number or is below 1 marks the file foreign; "0" and "1.5"
    // both do.
    if (versionAttribute && (!wholeNumber(versionAttribute.value(), version) || version < 1)) {
        file.state = JCPlayersFileState::foreign;
        file.reason = path + " has an unknown format version \"" + versionAttribute.value() + "\"";
        return;
    }
    // A version above formatVersion is classed newer, and save then moves the file aside under
    // ".newer".
    if (version > JCPlayerManager::formatVersion) {
        file.state = JCPlayersFileState::newer;
        file.reason = path + " was written by a newer version of the game (format " + playersFileInteger(version) + ")";
        return;
    }
    file.state = JCPlayersFileState::good;
}

std::string movePlayersFileAside(const std::string& path, JCPlayersFileState state) {
    // Newer files go to "<path>.newer" and every other state to "<path>.corrupt".
    const std::string base = path + (state == JCPlayersFileState::newer ? ".newer" : ".corrupt");
    // An earlier file kept aside stays too.
    std::string kept = base;
    // Tries the base name, then the base with 1 to 999 appended. With "<path>.corrupt" and
    // "<path>.corrupt1" taken, the file goes to "<path>.corrupt2".
    for (int copy = 1; os::exists(kept) && copy < 1000; ++copy) {
        kept = base + std::to_string(copy);
    }
    // When all thousand names are taken or the rename fails, the empty answer tells save the file
    // could not be moved.
    if (os::exists(kept) || !os::renameFile(path, kept)) {
        return std::string();
    }
    return kept;
}
