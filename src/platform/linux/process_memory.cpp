/*
 * Caps glibc's malloc arenas at two through mallopt.
 */
#include "platform/linux/process_memory.h"

#include <malloc.h>

namespace vocari::linux_backend {

void LimitMallocArenas() { mallopt(M_ARENA_MAX, 2); }

}  // namespace vocari::linux_backend
