// Golden images of the panel: a rendered image against a PNG kept beside the tests. With
// DRUBEL_PRINT_GOLDEN set the PNG is written afresh instead (for an intended change).
#pragma once

#include <string>

#include "gui/image.h"

namespace drubel::test {

bool printGolden();
void writePng(const gui::Image& image, const std::string& path);
// Pixels of `image` unlike the golden PNG `name`, or -1 when it cannot be read; writes the
// image beside the build's output for a look, and the golden one when printing.
long unlikeGolden(const gui::Image& image, const std::string& name);

}  // namespace drubel::test
