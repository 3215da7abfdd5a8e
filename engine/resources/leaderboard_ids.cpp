/*
 * Fills a name-to-identifier map from an XML resource and answers lookups on it, so load must run
 * before find answers anything but the empty text.
 */
#include "engine/resources/leaderboard_ids.h"

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/resources/repository.h"

#include <pugixml.hpp>

void JCLeaderboardIds::load(const std::string& resourceName) {
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    pugi::xml_document* document = repository != nullptr ? repository->acquireXml(resourceName) : nullptr;
    if (document == nullptr) QEL::fatalLoadError(resourceName);
    for (const pugi::xml_node entry : document->document_element().children()) {
        const pugi::xml_attribute name = entry.attribute("name");
        const pugi::xml_attribute id = entry.attribute("leaderboard_id");
        // Children lacking either attribute are skipped, and std::map::emplace leaves the first
        // identifier in place when a name repeats.
        if (name && id) ids_.emplace(name.value(), id.value());
    }
}

std::string JCLeaderboardIds::find(const std::string& name) const {
    const auto found = ids_.find(name);
    return found == ids_.end() ? std::string() : found->second;
}
