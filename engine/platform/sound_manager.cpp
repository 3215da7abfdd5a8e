#include "engine/platform/sound_manager.h"

namespace QEL {

JC_SOUND* JC_SOUND_MANAGER::createSound(std::uint8_t*, std::uint32_t, std::int32_t, bool) { return nullptr; }

std::int32_t JC_SOUND_MANAGER::deleteSound(JC_SOUND*) { return -1; }

}  // namespace QEL
