// Name lists of the selectors and menus, read by the value texts and the panel.
#pragma once

namespace drubel {

extern const char* const kShapeNames[9];
extern const char* const kFilterTypeNames[6];
extern const char* const kOutputNames[6];
// Menu lists with "-" separators that no value reaches; see the index mappings below.
extern const char* const kFilterModSyncNames[29];
extern const char* const kDelaySyncNames[25];
extern const char* const kNoteNames[12];

// Position in the menu list of a filter-mod sync value 0..24, skipping the separators.
int filterModSyncNamePosition(int value);
// Position in the menu list of a delay sync value 0..21.
int delaySyncNamePosition(int value);

}  // namespace drubel
