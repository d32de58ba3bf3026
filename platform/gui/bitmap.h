// A picture of the plug-in, decoded from its embedded PNG by resource id, reference counted:
// it starts with one reference, `remember` adds one, `forget` drops one and deletes it at none.
// The decoded pixels themselves are shared by every bitmap of the process (see imageAt).
#pragma once

#include <cstdint>

#include "gui/image.h"

namespace gui {

class CBitmap {
public:
    explicit CBitmap(int resourceId);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    void remember() { ++references_; }
    void forget();
    int getNumReferences() const { return references_; }

    int getResourceId() const { return resourceId_; }
    bool isLoaded() const { return width_ > 0 && height_ > 0; }
    // The size in panel pixels, the picture's size at 100 %.
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const Image& image() const { return imageAt(100); }
    // The picture drawn for a zoom of 100, 150 or 200 percent, decoded at its first use in the
    // process (a zoomed panel never decodes the pictures of 100 %) and kept, immutable, until
    // the library is unloaded, so that a panel opened again does not decode again; an invalid
    // image for another zoom. Any thread: the decoding is serialised.
    const Image& imageAt(int zoom) const;

private:
    ~CBitmap() = default;
    int resourceId_;
    int references_ = 1;
    int width_ = 0;
    int height_ = 0;
    mutable const Image* images_[3] = {};  // 100, 150 and 200 percent, from the shared store
};

}  // namespace gui
