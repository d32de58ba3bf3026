// MIDI files for the renderer tests, built byte by byte.
#include "rendertest.h"

#include <sstream>

namespace drubel::render::test {

// A track chunk with an end-of-track event after the given events.
Bytes track(std::initializer_list<Event> events, bool endOfTrack) {
    Bytes body;
    for (const Event& e : events) {
        vlq(body, e.delta);
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    if (endOfTrack) body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes chunk = {'M', 'T', 'r', 'k'};
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(uint8_t(body.size() >> s));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

Bytes midiFile(int format, int division, std::initializer_list<Bytes> tracks) {
    Bytes file = {'M',
                  'T',
                  'h',
                  'd',
                  0,
                  0,
                  0,
                  6,
                  0,
                  uint8_t(format),
                  0,
                  uint8_t(tracks.size()),
                  uint8_t(division >> 8),
                  uint8_t(division)};
    for (const Bytes& t : tracks) file.insert(file.end(), t.begin(), t.end());
    return file;
}

int run(std::initializer_list<std::string> args, std::string* errText) {
    std::vector<const char*> argv = {"drubel-render"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = runRender(int(argv.size()), argv.data(), out, err);
    if (errText != nullptr) *errText = err.str();
    return status;
}

}  // namespace drubel::render::test
