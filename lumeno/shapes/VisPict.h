#pragma once

// A picture definition (model keyword PICT, type 9): a named drawing with a chain of objects of its
// own, placed on surfaces and in other pictures by placed pictures. The pictures of a run form
// one list in the order they were read; they are found by name.

#include "lumeno/surface/VisObj.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VisPict : public VisObj {
public:
    static constexpr std::size_t maxNameLength = 99;
    static constexpr const char* internalStateMachineName = "___intern1___";
    static constexpr const char* internalActivityChartName = "___intern2___";

    VisPict() = default;
    VisPict(std::string_view name, platform::Point position, int32_t colour);
    ~VisPict() override;

    // "ID", "OffX", "OffY", "BkColor".
    void setAttr(std::string_view name, std::string_view value);
    // At the end of the picture's own chain.
    void appendObject(std::unique_ptr<VisObj> object);

    const std::string& getName() const { return name_; }
    platform::Point getPosition() const { return position_; }
    int32_t getBkColour() const { return bkColour_; }
    VisObj* getChain() const { return chain_.get(); }
    VisPict* getNextPict() const { return nextPict_; }
    bool isUsed() const { return used_ != 0; }

    // Marks the picture used, and every picture its placed pictures name.
    void markUsed() override;
    // Marks the picture used and, through the placed pictures of its chain, every picture it
    // shows, each once.
    void markDeep();
    void resetBinDataOffset() override;
    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    void emitJava(JavaExport* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    void drawDynamic(const DrawContext& ctx) override;
    void update(const DrawContext& ctx) override;
    // This picture, then the next ones of the list.
    void check() override;
    int16_t getType() const override { return VisType::Pict; }
    platform::Rect getRect(const ViewState& view) override;
    void checkSurfaceKind(Surface* surface) override;
    // The unused controller bitmaps of this picture and of the next ones of the list.
    void writeIfUnused(std::u16string& file) override;

    // While an operation walks into the picture: a picture that places itself, directly or
    // through others, is not entered again.
    bool isEntered() const { return entered_; }

    // --- Kept for the list ------------------------------------------------------------------------
    void setNextPict(VisPict* next) { nextPict_ = next; }

protected:
    // The picture's own part of the operations that go on along the list.
    void checkOwn();
    void halveOwn();
    // The placed picture of the chain through which the picture shows itself; null when none does.
    VisObj* selfPlacement() const;

    friend class PictureEntry;
    platform::Point position_;
    int32_t bkColour_ = 0;
    std::unique_ptr<VisObj> chain_;
    VisObj* chainEnd_ = nullptr;
    VisPict* nextPict_ = nullptr;
    std::string name_;
    uint8_t used_ = 0;
    bool entered_ = false;
};

// Marks a picture entered while it lives; `entered()` is false when the picture was entered
// already (it places itself), and the walk must not go in.
class PictureEntry {
public:
    explicit PictureEntry(VisPict& picture);
    ~PictureEntry();
    PictureEntry(const PictureEntry&) = delete;
    PictureEntry& operator=(const PictureEntry&) = delete;
    bool entered() const { return entered_; }

private:
    VisPict& picture_;
    bool entered_;
};

// The pictures of a run, in the order they were read.
class VisPictList {
public:
    // At the end of the list.
    VisPict* append(std::unique_ptr<VisPict> picture);
    VisPict* head() const { return pictures_.empty() ? nullptr : pictures_.front().get(); }
    // The first picture of exactly that name; null when there is none.
    VisPict* find(std::string_view name) const;
    // Keeps where a picture of the name was defined; false when one was defined before.
    bool noteName(const std::string& name, const std::string& origin);
    // The lines of every unused controller bitmap of the list.
    void writeUnusedBitmaps(std::u16string& file) const;
    // Between two target exports, beside the settings' reset: every picture and the objects it
    // holds write their records anew into the next target's data.
    void resetBinDataOffsets();
    void clear();

private:
    std::vector<std::unique_ptr<VisPict>> pictures_;
    std::map<std::string, std::string> origins_;
};
// The current run's.
VisPictList& visPictures();

// The first picture of the name (exact, with case); null after message 2 under `context` when
// there is none.
VisPict* findVisPict(std::string_view name, std::string_view context);

// The target reference of a picture that a record names: the picture writes its own record (or
// names the one it wrote before) on a level of its own. 0 without a picture.
int32_t pictureReference(CodeWriter* writer, VisPict* picture);
