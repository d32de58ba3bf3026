// A picture of the plug-in, decoded from its embedded PNG by resource id, reference counted:
// it starts with one reference, `remember` adds one, `forget` drops one and deletes it at none.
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
    bool isLoaded() const { return image_.valid(); }
    // The size in panel pixels, the picture's size at 100 %.
    int getWidth() const { return image_.width(); }
    int getHeight() const { return image_.height(); }
    const Image& image() const { return image_; }
    // The picture drawn for a zoom of 100, 150 or 200 percent, decoded at its first use; an
    // invalid image for another zoom. GUI thread only.
    const Image& imageAt(int zoom) const;

private:
    ~CBitmap() = default;
    int resourceId_;
    int references_ = 1;
    Image image_;
    mutable Image zoomed_[2];  // 150 and 200 percent
    mutable bool decoded_[2] = {};
};

}  // namespace gui
