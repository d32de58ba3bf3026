// The window layer of a platform that has none yet: the panel does not open there, and the
// plug-in runs without it.
#include "gui/window.h"

namespace gui {

WindowFactory platformWindowFactory() {
    return nullptr;
}

}  // namespace gui
