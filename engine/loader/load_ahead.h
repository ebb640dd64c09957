#pragma once

#include <string>
#include <vector>

namespace engine {

// Starts loading the shared libraries named (by soname) on a thread of their own, for a run that
// will soon call them: their first calls then find them loaded, and the loading goes on beside
// what the run does first instead of before it. Once per process; the thread is waited for at exit.
void LoadLibrariesAhead(std::vector<std::string> sonames);

}  // namespace engine
