#pragma once
// Memory settings for a process that runs for hours and builds a new media graph per song.

namespace vocari::linux_backend {

// Each song's graph starts streaming threads of its own; glibc gives new threads their own
// malloc arenas (up to eight per core), and memory freed in one arena is not reused by the
// others, so the resident size creeps up song after song. Two arenas keep it flat. Call once,
// before the first thread starts.
void LimitMallocArenas();

}  // namespace vocari::linux_backend
