#pragma once

// One page of a module's visualisation, of its icon, of the controller's display, of a print or of
// a signal diagram: a typed, named chain of drawing objects. So far a surface knows its kind, its
// name, its colours and where it was read; its objects, geometry and checks join with their
// readers.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Surface {
public:
    enum Type : int16_t {
        SURFACE_VIS = 0,
        SURFACE_ICON = 1,
        SURFACE_CTR = 2,
        SURFACE_PRINT = 3,
        SIGICON = 4,
        SIGNAL = 5,
    };
    // What a colour or position holds until the model sets it.
    static constexpr int32_t notSet = static_cast<int32_t>(0x80000001U);

    // A new surface is named "0".
    explicit Surface(int16_t type);
    // Frees the surfaces after it too, one after another rather than nested.
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int16_t getType() const { return type_; }
    // The kind's keyword; empty for a kind that does not exist.
    std::string getTypeName() const;
    const std::string& getName() const { return name_; }

    // "Nr" names the surface; the other attributes are read once the surfaces' own reader is
    // there.
    void setAttr(std::string_view attribute, std::u16string_view value);

    Surface* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<Surface> next) { next_ = std::move(next); }
    std::unique_ptr<Surface> takeNext() { return std::move(next_); }

    const std::string& getContext() const { return context_; }
    void setContext(std::string context) { context_ = std::move(context); }

    int32_t backgroundColour = notSet;
    int32_t foregroundColour = notSet;

private:
    int16_t type_;
    std::string name_ = "0";
    std::string context_;
    std::unique_ptr<Surface> next_;
};

// The keyword of a surface kind; empty for a kind that does not exist.
std::string surfaceTypeName(int16_t type);
