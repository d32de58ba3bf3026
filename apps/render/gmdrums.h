// General MIDI drum parts on a Drubel kit. Each GM percussion note (35 to 81) names the roles it
// may play, in order of preference (note 51, the ride, falls back to a crash); a kit plays a role
// on one of its sounds, chosen by the kit's role table (the factory kits' tables are kept beside
// their kit files as tools/kits/*.gm) or, for any other kit, by its sound names.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace drubel::render {

constexpr int kGmFirstNote = 35;
constexpr int kGmLastNote = 81;
constexpr int kGmDrumChannel = 9;  // MIDI channel 10

// The sound (0..23) that plays each MIDI note, or -1 for none.
using GmDrumMap = std::array<int, 128>;
using RoleTable = std::map<std::string, int>;  // role -> sound 0..23

// The roles of a GM note, most wanted first; empty for a note outside 35 to 81.
const std::vector<std::string>& gmRolesOfNote(int note);
// The GM name of a percussion note ("Acoustic Snare"); empty outside 35 to 81.
const char* gmNoteName(int note);

// Reads "role = sound number" lines (comments after #). False with a message on a line that
// names an unknown role or a sound outside 1 to 24.
bool parseRoleTable(const std::string& text, RoleTable& roles, std::string& error);

// Whether a sound's name fits a role ("Hihat Closed" fits hihat-closed).
bool nameFitsRole(const std::string& soundName, const std::string& role);

// The role table of factory kit k (0..7), built into the program from tools/kits/*.gm.
const RoleTable& factoryRoleTable(int k);
// A role table for a kit known only by its sound names: the first sound whose name fits.
RoleTable roleTableByNames(const std::vector<std::string>& soundNames);

GmDrumMap gmDrumMap(const RoleTable& roles);

}  // namespace drubel::render
