#pragma once

// A picture file that a bitmap object shows: its name as the model gives it (environment
// references such as "%KSML_SYS%" kept) and, once loaded, the picture, drawn with a transparent
// colour or its alpha channel.

#include "lumeno/surface/ViewState.h"
#include "platform/Bitmap.h"

#include <cstdint>
#include <string>

namespace platform {
class Dc;
}

class BitmapFile {
public:
    explicit BitmapFile(std::string fileName);
    BitmapFile(const BitmapFile&) = delete;
    BitmapFile& operator=(const BitmapFile&) = delete;

    // Loads the picture from the project folder, environment references expanded; `path` receives
    // the expanded name. 0 on success, -1 on failure (the picture is then empty); in the running
    // modes a failure ends the run as a fatal import error, which says what is wrong with a file
    // that is there but cannot be loaded.
    int load(std::string& path);
    // Why the last load failed for a file that is there (damaged, refused); empty when it loaded or
    // no file was found.
    const std::string& loadError() const { return loadError_; }
    // Whether the last load refused the picture for its size.
    bool refusedForSize() const { return refusedForSize_; }
    // The largest picture a load takes, as a message names it.
    static std::string sizeLimitText();
    // The picture's size; nothing changes for an empty picture.
    void getSize(int32_t& width, int32_t& height) const;
    // The picture stretched into the rectangle of width w and height h whose upper left corner is
    // (x, y), for the views' mapping with y upwards; a printing view copies it plainly, or not at
    // all where the printer takes no bitmaps.
    void draw(const DrawContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h);

    const std::string& getFileName() const { return fileName_; }
    const platform::Bitmap& image() const { return image_; }

private:
    std::string fileName_;
    platform::Bitmap image_;
    std::string loadError_;
    bool refusedForSize_ = false;
    // Alpha blending takes premultiplied colours; the picture is changed once, before it is
    // first drawn.
    bool premultiplied_ = false;
};
