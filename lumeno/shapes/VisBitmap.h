#pragma once

// A bitmap inside a picture definition (model keywords CBITMAP and WBITMAP, type 7). A WBITMAP
// shows its file on the PC views; a CBITMAP is the controller display's: its file goes into the
// controller's picture data and is never loaded here.

#include "lumeno/shapes/BitmapFile.h"
#include "lumeno/surface/VisObj.h"
#include "platform/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class VisBitmap : public VisObj {
public:
    static constexpr int16_t controllerKind = 17;
    static constexpr int16_t windowsKind = 0;

    explicit VisBitmap(int16_t kind);
    // Without a file: the built-in icon (0 the state machine's, 1 the activity chart's) is drawn.
    VisBitmap(platform::Point position, platform::Size size, int16_t kind, int16_t builtinIcon);
    ~VisBitmap() override;

    // "Filename", "PosX", "PosY", "SizeX", "SizeY", "AutoSize", applied in model order.
    void setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void markUsed() override;
    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    void emitJava(JavaExport* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    void check() override;
    void writeIfUnused(std::u16string& file) override;
    int16_t getType() const override { return VisType::Bitmap; }
    platform::Rect getRect(const ViewState& view) override;
    void checkSurfaceKind(Surface* surface) override;

    bool isUsed() const { return used_ != 0; }
    // Marks this bitmap alone, without passing the call on.
    void setUsed() { used_ = 1; }
    int16_t getKind() const { return kind_; }
    int16_t getBuiltinIcon() const { return builtinIcon_; }
    bool getAutoSize() const { return autoSize_ != 0; }
    // Null without a file.
    BitmapFile* getImage() const { return image_.get(); }

    platform::Point pos;
    platform::Size size;

private:
    void setFilename(std::string_view value);

    uint16_t used_ = 0;
    uint16_t autoSize_ = 0;
    int16_t kind_ = windowsKind;
    int16_t builtinIcon_ = 0;
    std::unique_ptr<BitmapFile> image_;
    // The built-in icon's picture, read from the tool folder when first drawn.
    platform::Bitmap icon_;
};

// The file of a bitmap's "Filename" value: with the tool folder variable set, relative names count
// from the folder of the model file being read; without it, the last component is taken from the
// project's "bmp" folder. `cut` receives the value as a failed load reports it.
std::string bitmapFilePath(std::string_view value, std::string& cut);

// The files of the built-in icons in the tool folder, by icon number.
inline constexpr const char* builtinIconFiles[] = {"statmach.png", "actchart.png"};
