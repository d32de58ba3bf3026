// The drubel-render command: option parsing and the jobs it runs (render a song, the demo or
// one sound; export the factory presets). Errors are one line on `err` and a non-zero result.
#pragma once

#include <ostream>

namespace drubel::render {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int runRender(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace drubel::render
