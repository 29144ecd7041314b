#pragma once

// The writer of the Java export of the surfaces, as the surface objects see it: each object adds
// its own entry. Coordinates are shifted by the emission offset, which objects holding other
// objects move by minus their own position while those emit and put back afterwards. The writer
// keeps the object counter with which it numbers the entries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text-field entry of an element field: its key "v_%d, e_%d", where the value, the description
// and the unit stand, and the description and unit texts ("null" for one left out).
struct JavaTextField {
    std::string key;
    int32_t valueX = 0;
    int32_t valueY = 0;
    int32_t valueWidth = 0;
    int32_t valueHeight = 0;
    int32_t descX = 0;
    int32_t descY = 0;
    int32_t unitX = 0;
    int32_t unitY = 0;
    std::string descText;
    std::string unitText;

    friend bool operator==(const JavaTextField&, const JavaTextField&) = default;
};

class JavaExport {
public:
    virtual ~JavaExport() = default;

    // One entry each; x is written negated, and the entry is linked to the previous one. Colours
    // are 24-bit RGB values (red in the high byte).
    virtual void addRect(int32_t x, int32_t y, int32_t colour, int32_t width, int32_t height, int32_t fillMode) = 0;
    virtual void addArc(int32_t x, int32_t y, int32_t colour, int32_t radiusX, int32_t radiusY, int32_t startDegrees,
                        int32_t endDegrees) = 0;
    virtual void addCircle(int32_t x, int32_t y, int32_t colour, int32_t radiusX, int32_t radiusY, int32_t startDegrees,
                           int32_t endDegrees) = 0;
    // A bitmap part showing the picture file at (x, y); writers without picture parts leave it out.
    virtual void addBitmapPart(std::string_view /*fileName*/, int32_t /*x*/, int32_t /*y*/) {}
    // Writers without text fields leave them out.
    virtual void addTextField(const JavaTextField& /*field*/) {}
    // An entry holding the objects exported since the last object was set to "null".
    virtual void addPicture(std::string_view name, std::string_view lastObject) = 0;
    // The entry of a field that shows a value as one of its pictures: `key` "v_<object>, e_<element>",
    // the description (none writes null) at (x, y), and the expressions of the background, the
    // deletion and the first state picture ("null" where absent). Writers without it leave it out.
    virtual void addBinaryPicture(std::string_view /*key*/, const std::optional<std::u16string>& /*description*/,
                                  int32_t /*x*/, int32_t /*y*/, std::string_view /*background*/,
                                  std::string_view /*deletion*/, std::string_view /*firstState*/) {}
    // The entry of a module icon: `name` goes into the declarations, `arguments` are those of the
    // icon's constructor. Writers without icon entries leave it out.
    virtual void addIcon(std::string_view /*name*/, std::string_view /*arguments*/) {}
    // The entry of a placed picture named `name` that shows the picture entry `picture`.
    virtual void addSizeObject(std::string_view name, std::string_view picture) { addPicture(name, picture); }
    // An element's declaration, initialisation and read, filled from its line ("e_<number>, ...").
    virtual void addNumberElement(std::string_view /*line*/) {}
    virtual void addBinaryElement(std::string_view /*line*/) {}
    virtual void addStringElement(std::string_view /*line*/) {}
    virtual void addTimeElement(std::string_view /*line*/) {}
    virtual void addDateElement(std::string_view /*line*/) {}
    // The links between entries: the visual objects' chain starts again at "null"; the picture parts'
    // chain goes on from the given name; the picture entries take the image text along.
    virtual void resetObjectChain() {}
    virtual void setPartChain(std::string_view /*name*/) {}
    // The names the next visual object and the next part link to, so that a list nested in another
    // (the objects of a picture or of a module icon's surface) can be started and the outer one
    // taken up again after it. Writers without chains answer "null".
    virtual std::string getObjectChain() const { return "null"; }
    virtual void setObjectChain(std::string_view /*name*/) {}
    virtual std::string getPartChain() const { return "null"; }
    // What the next picture entry names as its image: the picture of an image list exported before
    // it, "null" outside an image list.
    virtual void setImageText(std::string_view /*text*/) {}
    virtual std::string getImageText() const { return "null"; }
    // The Java expression of the object exported last; "null" clears it.
    virtual void setLastObject(std::string_view expression) = 0;
    virtual std::string getLastObject() const = 0;

    // The emission offset.
    int32_t offsetX = 0;
    int32_t offsetY = 0;

    // The object counter (16 bits): next counts up and answers the new number; current answers the
    // number of the object numbered last.
    int16_t nextObjectNumber() { return ++objectCounter_; }
    int16_t currentObjectNumber() const { return objectCounter_; }

private:
    int16_t objectCounter_ = 0;
};

// The text as a Java string literal that stays one field of an entry's comma-separated arguments:
// quotes, backslashes and line breaks escaped, commas written as their unicode escape.
std::string javaStringLiteral(std::string_view text);

// A Windows colour 0x00BBGGRR as the 24-bit RGB value of the Java export: red and blue exchanged.
constexpr int32_t javaRgb(int32_t windowsColour) {
    return ((windowsColour & 0xFF) << 16) | (windowsColour & 0xFF00) | ((windowsColour >> 16) & 0xFF);
}
