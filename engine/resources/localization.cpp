#include "engine/resources/localization.h"

#include "engine/core/engine.h"
#include "engine/os/files.h"
#include "engine/resources/repository.h"

std::string noLocaleString() {
    return "no locale";
}

JCLocalization::~JCLocalization() {
    unload();
}

pugi::xml_document* JCLocalization::select(const std::string& requested) {
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    const std::string& language = requested.empty() ? defaultLanguage_ : requested;
    if (language != currentLanguage_) {
        unload();
        const std::string candidates[] = {language, defaultLanguage_, fallbackLanguage_};
        for (const std::string& candidate : candidates) {
            // Relative to the working directory, which is the Resources folder. An empty name is
            // no language: the base folder itself is not a language folder.
            if (candidate.empty() || !os::exists(basePath_ + candidate)) continue;
            if (repository != nullptr) repository->load(basePath_ + candidate);
            currentLanguage_ = candidate;
            break;
        }
    }
    if (strings_ == nullptr && repository != nullptr) {
        // No strings.xml anywhere leaves no document; the caller reports it.
        strings_ = repository->acquireXml("strings.xml");
    }
    return strings_;
}

void JCLocalization::unload() {
    if (currentLanguage_.empty()) return;
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    if (repository != nullptr) {
        if (strings_ != nullptr) repository->releaseXmlByHandle(strings_);
        repository->collect();
        repository->unload(basePath_ + currentLanguage_);
    }
    currentLanguage_.clear();
    strings_ = nullptr;
}
