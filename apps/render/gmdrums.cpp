#include "gmdrums.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "gmtables.h"

namespace drubel::render {

namespace {

struct GmNote {
    const char* name;
    std::vector<std::string> roles;
};

// General MIDI Level 1 percussion, notes 35 to 81.
const GmNote kGmNotes[] = {
    {"Acoustic Bass Drum", {"kick"}},
    {"Bass Drum 1", {"kick"}},
    {"Side Stick", {"rim"}},
    {"Acoustic Snare", {"snare"}},
    {"Hand Clap", {"clap"}},
    {"Electric Snare", {"snare-2", "snare"}},
    {"Low Floor Tom", {"tom-low"}},
    {"Closed Hi-Hat", {"hihat-closed"}},
    {"High Floor Tom", {"tom-low"}},
    {"Pedal Hi-Hat", {"hihat-pedal", "hihat-closed"}},
    {"Low Tom", {"tom-mid"}},
    {"Open Hi-Hat", {"hihat-open"}},
    {"Low-Mid Tom", {"tom-mid"}},
    {"Hi-Mid Tom", {"tom-high"}},
    {"Crash Cymbal 1", {"crash"}},
    {"High Tom", {"tom-top", "tom-high"}},
    {"Ride Cymbal 1", {"ride", "crash"}},
    {"Chinese Cymbal", {"china", "crash"}},
    {"Ride Bell", {"ride-bell", "ride", "crash"}},
    {"Tambourine", {"tambourine", "shaker"}},
    {"Splash Cymbal", {"splash", "crash"}},
    {"Cowbell", {"cowbell"}},
    {"Crash Cymbal 2", {"crash-2", "crash"}},
    {"Vibraslap", {"vibraslap"}},
    {"Ride Cymbal 2", {"ride", "crash"}},
    {"Hi Bongo", {"bongo-high", "conga-high"}},
    {"Low Bongo", {"bongo-low", "conga-mid"}},
    {"Mute Hi Conga", {"conga-mute", "conga-high"}},
    {"Open Hi Conga", {"conga-high"}},
    {"Low Conga", {"conga-low"}},
    {"High Timbale", {"timbale"}},
    {"Low Timbale", {"timbale"}},
    {"High Agogo", {"agogo", "cowbell"}},
    {"Low Agogo", {"agogo", "cowbell"}},
    {"Cabasa", {"shaker"}},
    {"Maracas", {"shaker"}},
    {"Short Whistle", {"whistle"}},
    {"Long Whistle", {"whistle"}},
    {"Short Guiro", {"guiro"}},
    {"Long Guiro", {"guiro"}},
    {"Claves", {"claves"}},
    {"Hi Wood Block", {"woodblock", "claves"}},
    {"Low Wood Block", {"woodblock", "claves"}},
    {"Mute Cuica", {"cuica"}},
    {"Open Cuica", {"cuica"}},
    {"Mute Triangle", {"triangle"}},
    {"Open Triangle", {"triangle"}},
};
static_assert(sizeof kGmNotes / sizeof kGmNotes[0] == kGmLastNote - kGmFirstNote + 1);

// A role and the words that a fitting sound name holds: all the words of one of its patterns.
struct RoleNames {
    const char* role;
    std::vector<std::vector<std::string>> patterns;
};

const RoleNames kRoles[] = {
    {"kick", {{"kick"}, {"bass drum"}}},
    {"rim", {{"rim"}, {"stick"}}},
    {"snare", {{"snare"}}},
    {"snare-2", {{"snare"}}},
    {"clap", {{"clap"}}},
    {"tom-low", {{"tom", "low"}, {"tom", "floor"}}},
    {"tom-mid", {{"tom", "mid"}}},
    {"tom-high", {{"tom", "hi"}}},
    {"tom-top", {{"tom", "xhi"}, {"tom", "uhi"}}},
    {"hihat-closed", {{"hat", "closed"}, {"hh", "cl"}}},
    {"hihat-pedal", {{"hat", "pedal"}, {"hat", "medium"}, {"hat", "half"}}},
    {"hihat-open", {{"hat", "open"}, {"hh", "op"}}},
    {"crash", {{"crash"}, {"cymbal"}}},
    {"crash-2", {{"crash"}, {"cymbal"}}},
    {"china", {{"china"}, {"crash"}}},
    {"splash", {{"splash"}}},
    {"ride", {{"ride"}, {"cymbal"}}},
    {"ride-bell", {{"ride", "bell"}}},
    {"tambourine", {{"tambourine"}}},
    {"cowbell", {{"cowbell"}}},
    {"bongo-high", {{"bongo", "hi"}}},
    {"bongo-low", {{"bongo", "low"}}},
    {"conga-mute", {{"conga", "slap"}, {"conga", "mute"}}},
    {"conga-high", {{"conga", "hi"}}},
    {"conga-mid", {{"conga", "mid"}}},
    {"conga-low", {{"conga", "low"}}},
    {"timbale", {{"timbale"}}},
    {"agogo", {{"agogo"}}},
    {"shaker", {{"shaker"}, {"maracas"}, {"cabasa"}}},
    {"claves", {{"clave"}}},
    {"woodblock", {{"woodblock"}, {"wood block"}}},
    {"whistle", {{"whistle"}}},
    {"guiro", {{"guiro"}}},
    {"cuica", {{"cuica"}}},
    {"triangle", {{"triangle"}}},
    {"vibraslap", {{"vibraslap"}}},
};

const RoleNames* findRole(const std::string& role) {
    for (const RoleNames& r : kRoles) {
        if (role == r.role) return &r;
    }
    return nullptr;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

const std::vector<std::string>& gmRolesOfNote(int note) {
    static const std::vector<std::string> none;
    if (note < kGmFirstNote || note > kGmLastNote) return none;
    return kGmNotes[note - kGmFirstNote].roles;
}

const char* gmNoteName(int note) {
    if (note < kGmFirstNote || note > kGmLastNote) return "";
    return kGmNotes[note - kGmFirstNote].name;
}

bool parseRoleTable(const std::string& text, RoleTable& roles, std::string& error) {
    roles.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        const std::string role = trimmed(line.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
        char* end = nullptr;
        const long sound = std::strtol(value.c_str(), &end, 10);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (findRole(role) == nullptr) {
            error = where + "unknown role \"" + role + "\"";
            return false;
        }
        if (value.empty() || *end != '\0' || sound < 1 || sound > 24) {
            error = where + "sound \"" + value + "\" is not a number from 1 to 24";
            return false;
        }
        roles[role] = int(sound - 1);
    }
    return true;
}

bool nameFitsRole(const std::string& soundName, const std::string& role) {
    const RoleNames* r = findRole(role);
    if (r == nullptr) return false;
    const std::string name = lowerCase(soundName);
    for (const auto& pattern : r->patterns) {
        const bool all = std::all_of(pattern.begin(), pattern.end(), [&](const std::string& w) {
            return name.find(w) != std::string::npos;
        });
        if (all) return true;
    }
    return false;
}

const RoleTable& factoryRoleTable(int k) {
    static const std::vector<RoleTable> tables = [] {
        std::vector<RoleTable> all(kNumGmTables);
        for (int i = 0; i < kNumGmTables; ++i) {
            std::string error;
            parseRoleTable(kGmTables[i], all[size_t(i)], error);  // checked by the tests
        }
        return all;
    }();
    static const RoleTable empty;
    return k >= 0 && k < int(tables.size()) ? tables[size_t(k)] : empty;
}

RoleTable roleTableByNames(const std::vector<std::string>& soundNames) {
    RoleTable roles;
    for (const RoleNames& r : kRoles) {
        for (size_t s = 0; s < soundNames.size(); ++s) {
            if (nameFitsRole(soundNames[s], r.role)) {
                roles[r.role] = int(s);
                break;
            }
        }
    }
    return roles;
}

GmDrumMap gmDrumMap(const RoleTable& roles) {
    GmDrumMap map;
    map.fill(-1);
    for (int note = kGmFirstNote; note <= kGmLastNote; ++note) {
        for (const std::string& role : gmRolesOfNote(note)) {
            const auto found = roles.find(role);
            if (found != roles.end()) {
                map[size_t(note)] = found->second;
                break;
            }
        }
    }
    return map;
}

}  // namespace drubel::render
