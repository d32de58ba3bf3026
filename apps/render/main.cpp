// drubel-render: plays MIDI files through the instrument into audio files.
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
    return drubel::render::runRender(argc, argv, std::cout, std::cerr);
}
