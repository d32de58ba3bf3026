#include "picture.h"

namespace drubel::render {

bool checkPicturePath(const std::string& path, std::string& error) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) return true;
    error = path + ": the picture is written as PNG (use .png)";
    return false;
}

bool writePicture(const std::string&, const std::string& picturePath, std::string& error) {
    error = picturePath + ": not written yet";
    return false;
}

}  // namespace drubel::render
