// The factory kits' GM role tables, tools/kits/*.gm as text, in kit order. The build writes
// their definition (generated/gmtables.cpp) from the files.
#pragma once

namespace drubel::render {

extern const int kNumGmTables;
extern const char* const kGmTables[];

}  // namespace drubel::render
