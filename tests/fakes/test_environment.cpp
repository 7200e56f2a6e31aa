// Gives every test binary the same environment whichever way it is started (ctest, by hand,
// under a debugger): the source, build and fixture folders, and SDL's offscreen drivers.
// Values already set in the environment win.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    ::setenv("VOCARI_SOURCE_DIR", VOCARI_TEST_SOURCE_DIR, 0);
    ::setenv("VOCARI_BINARY_DIR", VOCARI_TEST_BINARY_DIR, 0);
    ::setenv("VOCARI_FIXTURES", VOCARI_TEST_FIXTURES, 0);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
} const environment;

}  // namespace
