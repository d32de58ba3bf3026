// The reader checks every length against the bytes that are there, so truncated and corrupt
// files end in an error message rather than a read past the end.
#include "midifile.h"

#include <algorithm>

#include "filebytes.h"

namespace drubel::render {

namespace {

// Files longer than this are refused: their audio would not fit any sensible output file.
constexpr double kMaxSongSeconds = 4.0 * 3600.0;

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return pos_ >= size_; }
    size_t left() const { return size_ - pos_; }
    size_t position() const { return pos_; }

    bool byte(uint8_t& out) {
        if (pos_ >= size_) return false;
        out = data_[pos_++];
        return true;
    }
    bool peek(uint8_t& out) const {
        if (pos_ >= size_) return false;
        out = data_[pos_];
        return true;
    }
    bool bigEndian(int bytes, uint32_t& out) {
        if (left() < static_cast<size_t>(bytes)) return false;
        out = 0;
        for (int i = 0; i < bytes; ++i) out = (out << 8) | data_[pos_++];
        return true;
    }
    // Variable-length quantity of at most four bytes.
    bool varLength(uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!byte(b)) return false;
            out = (out << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    bool skip(size_t count) {
        if (left() < count) return false;
        pos_ += count;
        return true;
    }
    const uint8_t* here() const { return data_ + pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

int dataBytesOf(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

bool parseTrack(ByteReader track, int trackNumber, MidiSong& song, std::string& error) {
    const std::string where = "track " + std::to_string(trackNumber) + ": ";
    int64_t tick = 0;
    uint8_t running = 0;
    while (!track.atEnd()) {
        uint32_t delta;
        if (!track.varLength(delta)) {
            error = where + "truncated or bad delta time";
            return false;
        }
        tick += delta;
        uint8_t status;
        if (!track.peek(status)) {
            error = where + "event missing after delta time";
            return false;
        }
        if (status & 0x80) {
            track.skip(1);
        } else if (running == 0) {
            error = where + "data byte without a status (running status not set)";
            return false;
        } else {
            status = running;
        }
        if (status == 0xFF) {
            uint8_t type;
            uint32_t length;
            if (!track.byte(type) || !track.varLength(length) || track.left() < length) {
                error = where + "truncated meta event";
                return false;
            }
            if (type == 0x51) {
                if (length != 3) {
                    error = where + "tempo event of length " + std::to_string(length);
                    return false;
                }
                const uint8_t* t = track.here();
                const uint32_t micros = (uint32_t(t[0]) << 16) | (uint32_t(t[1]) << 8) | t[2];
                if (micros == 0) {
                    error = where + "tempo of 0 microseconds per quarter note";
                    return false;
                }
                song.tempos.push_back({tick, micros});
            }
            track.skip(length);
            running = 0;
            song.endTick = std::max(song.endTick, tick);
            if (type == 0x2F) return true;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            if (!track.varLength(length) || !track.skip(length)) {
                error = where + "truncated system exclusive message";
                return false;
            }
            running = 0;
            continue;
        }
        if (status >= 0xF0) {
            error = where + "unexpected status byte in a file";
            return false;
        }
        MidiMessage message{tick, {status, 0, 0}};
        for (int i = 0; i < dataBytesOf(status); ++i) {
            uint8_t b;
            if (!track.byte(b)) {
                error = where + "truncated channel message";
                return false;
            }
            if (b & 0x80) {
                error = where + "status byte where a data byte belongs";
                return false;
            }
            message.data[1 + i] = b;
        }
        running = status;
        song.messages.push_back(message);
        song.endTick = std::max(song.endTick, tick);
    }
    return true;  // a track without an end-of-track event still counts
}

double songSeconds(const MidiSong& song) {
    if (song.ticksPerSecond > 0) return song.endTick / song.ticksPerSecond;
    double seconds = 0;
    int64_t tick = 0;
    uint32_t micros = 500000;
    for (const TempoChange& t : song.tempos) {
        seconds += double(t.tick - tick) * micros * 1e-6 / song.ticksPerQuarter;
        tick = t.tick;
        micros = t.microsPerQuarter;
    }
    return seconds + double(song.endTick - tick) * micros * 1e-6 / song.ticksPerQuarter;
}

}  // namespace

bool parseMidi(const uint8_t* data, size_t size, MidiSong& song, std::string& error) {
    song = MidiSong{};
    ByteReader file(data, size);
    uint32_t magic, length, format, tracks, division;
    if (!file.bigEndian(4, magic) || magic != 0x4D546864) {  // "MThd"
        error = "not a standard MIDI file (no MThd header)";
        return false;
    }
    if (!file.bigEndian(4, length) || length < 6 || !file.bigEndian(2, format) ||
        !file.bigEndian(2, tracks) || !file.bigEndian(2, division) || !file.skip(length - 6)) {
        error = "truncated MIDI header";
        return false;
    }
    if (format > 1) {
        error = "MIDI file format " + std::to_string(format) + " is not supported (only 0 and 1)";
        return false;
    }
    if (division & 0x8000) {
        const int fps = 256 - int(division >> 8);
        const int perFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) {
            error = "bad SMPTE time division";
            return false;
        }
        song.ticksPerSecond = (fps == 29 ? 29.97 : fps) * perFrame;
    } else if (division == 0) {
        error = "time division of 0 ticks per quarter note";
        return false;
    }
    song.format = int(format);
    song.ticksPerQuarter = division & 0x8000 ? 96 : int(division);
    uint32_t found = 0;
    while (found < tracks) {
        uint32_t chunk, chunkLength;
        if (!file.bigEndian(4, chunk) || !file.bigEndian(4, chunkLength)) {
            error = "truncated: " + std::to_string(tracks) + " tracks announced, " +
                    std::to_string(found) + " found";
            return false;
        }
        if (file.left() < chunkLength) {
            error = "truncated chunk (" + std::to_string(chunkLength) + " bytes announced, " +
                    std::to_string(file.left()) + " left)";
            return false;
        }
        ByteReader body(file.here(), chunkLength);
        file.skip(chunkLength);
        if (chunk != 0x4D54726B) continue;  // not "MTrk": chunks of other kinds are skipped
        if (!parseTrack(body, int(found) + 1, song, error)) return false;
        ++found;
    }
    std::stable_sort(song.messages.begin(), song.messages.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.tick < b.tick; });
    std::stable_sort(song.tempos.begin(), song.tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    if (songSeconds(song) > kMaxSongSeconds) {
        error = "song longer than 4 hours";
        return false;
    }
    return true;
}

bool readMidiFile(const std::string& path, MidiSong& song, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    if (!parseMidi(bytes.data(), bytes.size(), song, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace drubel::render
