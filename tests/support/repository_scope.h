#pragma once
// A real repository for a test's life; the engine's objects point at it meanwhile.

#include "engine/core/engine.h"
#include "engine/resources/repository.h"

namespace test {

class RepositoryScope {
public:
    RepositoryScope() {
        QEL::appSettings();  // made on first use, which clears the engine objects: before they are set
        saved_ = QEL::gEngineObjects.repository;
        QEL::gEngineObjects.repository = &repository;
    }
    ~RepositoryScope() { QEL::gEngineObjects.repository = saved_; }
    RepositoryScope(const RepositoryScope&) = delete;
    RepositoryScope& operator=(const RepositoryScope&) = delete;

    QEL::JC_REPOSITORY repository;

private:
    QEL::JC_REPOSITORY* saved_ = nullptr;
};

}  // namespace test
