#pragma once
// What a recording fake wrote down, as words in order; take() hands them out and forgets them.

#include <string>
#include <vector>

namespace test {

struct RecordedEntries {
    // The entries since the last take, then forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(entries);
        return taken;
    }

    std::vector<std::string> entries;
};

}  // namespace test
