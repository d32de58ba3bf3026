#include "gui/window.h"

#include <atomic>

namespace gui {

namespace {
std::atomic<WindowFactory> chosenFactory{nullptr};
}

std::unique_ptr<Window> createWindow(void* parent, int width, int height) {
    WindowFactory factory = chosenFactory.load();
    if (factory == nullptr) factory = platformWindowFactory();
    if (factory == nullptr) return nullptr;
    return factory(parent, width, height);
}

void setWindowFactory(WindowFactory factory) {
    chosenFactory.store(factory);
}

}  // namespace gui
