// drubel-render: plays MIDI files through the instrument into audio files.
#include <csignal>
#include <iostream>

#include "cli.h"
#include "renderer.h"

namespace {
// The render loop notices the request, so the half-written output file is removed.
extern "C" void onInterrupt(int) {
    drubel::render::requestStop();
}
}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    return drubel::render::runRender(argc, argv, std::cout, std::cerr);
}
