// Name lists of the selectors and menus, read by the value texts and the panel.
#pragma once

namespace drubel {

extern const char* const kShapeNames[9];
extern const char* const kFilterTypeNames[6];
extern const char* const kNoteNames[12];

}  // namespace drubel
