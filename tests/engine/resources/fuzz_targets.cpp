/*
 * Drives the resource readers on arbitrary bytes: each target writes its input as a file under the
 * engine's Resources folder and reads it back through the loaders, the zip listing or a
 * repository. loadAndFree reads every byte a successful load returns, so a sanitizer can flag a
 * buffer shorter than its reported size, and then frees it. Every call overwrites the same two
 * files, "folder/file" and "archive", so the targets share that folder and must run one at a time.
 */
#include "fuzz_targets.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include <pugixml.hpp>

#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"

namespace fuzz {

namespace fs = std::filesystem;

const char* const kPassword = "FuzzPassword";

namespace {

// The engine's Resources folder (the harnesses make it in the folder they run in) with the
// folder group the targets write to.
fs::path resourcesFolder() {
    // With an error code, a failure to make the folder does not throw; the write that follows then
    // produces no file.
    const fs::path folder = QEL::enginePaths().resourcesFolder;
    std::error_code error;
    fs::create_directories(folder / "folder", error);
    return folder;
}

void writeFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Folder reads count their terminator in the size; zip entries have one after it.
void loadAndFree(const std::string& group, const std::string& name, const std::string& password, bool zipEntry) {
    std::unique_ptr<QEL::JS_RESOURCE> descriptor(QEL::JS_RESOURCE::create(name));
    descriptor->groupPath = group;
    descriptor->password = password;
    if (QEL::loadResourceBytes(*descriptor) == QEL::kLoadOk) {
        // Touch every byte and the terminator so the sanitizers see any short buffer.
        const auto* bytes = static_cast<const volatile std::uint8_t*>(descriptor->data);
        // The volatile reads keep the summing loop from being optimized away.
        std::uint8_t sum = 0;
        // For example, a zip entry of size 10 is read over 11 bytes and a folder file of size 10
        // over 10.
        const std::uint64_t end = zipEntry ? descriptor->size + 1ull : descriptor->size;
        for (std::uint64_t i = 0; i < end; ++i) {
            sum = static_cast<std::uint8_t>(sum + bytes[i]);
        }
        (void)sum;
        QEL::freeRawBytes(*descriptor);
    }
}

}  // namespace

void packedFile(const std::uint8_t* data, std::size_t size) {
    writeFile(resourcesFolder() / "folder" / "file", data, size);
    loadAndFree("folder", "file", "", false);
}

void zipEntry(const std::uint8_t* data, std::size_t size) {
    writeFile(resourcesFolder() / "archive", data, size);
    std::deque<std::string> names;
    QEL::listZipEntries((resourcesFolder() / "archive").string(), names);
    // "a" is always tried, even when the listing finds nothing; it is the entry name most zip
    // seeds use.
    names.push_back("a");
    std::size_t tried = 0;
    for (const std::string& name : names) {
        // At most 8 names are read, each twice, which keeps an archive listing many entries quick.
        if (++tried > 8) {
            break;
        }
        loadAndFree("archive", name, kPassword, true);
        loadAndFree("archive", name, "", true);
    }
    // The magic check reads the same bytes once more.
    QEL::fileMagic((resourcesFolder() / "archive").string());
}

void xmlGetter(const std::uint8_t* data, std::size_t size) {
    writeFile(resourcesFolder() / "folder" / "file", data, size);
    QEL::JC_REPOSITORY repository;
    // A folder group that fails to load ends the run before any lookup.
    if (repository.load("folder") != 1) {
        return;
    }
    QEL::JS_RESOURCE* descriptor = repository.find("folder file");
    if (descriptor != nullptr && descriptor->getXml() != nullptr) {
        descriptor->getXml()->first_child();
    }
    // The collection runs on a repository that has just parsed, or failed to parse, the file.
    repository.collect();
}

}  // namespace fuzz
