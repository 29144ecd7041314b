#pragma once

// The Java export of the main surface: every entry becomes rows taken from the sections of the
// template "java.txt", collected in five texts, and "visdata.java" (the visual objects) and
// "comdata.java" (the elements) are written from them when the writer is destroyed.

#include "lumeno/codegen/JavaExport.h"
#include "lumeno/codegen/MakeConstTxt.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class JavaExportFiles : public JavaExport {
public:
    JavaExportFiles();
    ~JavaExportFiles() override;
    JavaExportFiles(const JavaExportFiles&) = delete;
    JavaExportFiles& operator=(const JavaExportFiles&) = delete;

    void addRect(int32_t x, int32_t y, int32_t colour, int32_t width, int32_t height, int32_t fillMode) override;
    void addArc(int32_t x, int32_t y, int32_t colour, int32_t radiusX, int32_t radiusY, int32_t startDegrees,
                int32_t endDegrees) override;
    void addCircle(int32_t x, int32_t y, int32_t colour, int32_t radiusX, int32_t radiusY, int32_t startDegrees,
                   int32_t endDegrees) override;
    void addBitmapPart(std::string_view fileName, int32_t x, int32_t y) override;
    void addTextField(const JavaTextField& field) override;
    // Names the picture "pict_<n>" itself; `lastObject` becomes its predecessor.
    void addPicture(std::string_view name, std::string_view lastObject) override;
    void addBinaryPicture(std::string_view key, const std::optional<std::u16string>& description, int32_t x, int32_t y,
                          std::string_view background, std::string_view deletion,
                          std::string_view firstState) override;
    void addIcon(std::string_view name, std::string_view arguments) override;
    void addSizeObject(std::string_view name, std::string_view picture) override;
    void addNumberElement(std::string_view line) override;
    void addBinaryElement(std::string_view line) override;
    void addStringElement(std::string_view line) override;
    void addTimeElement(std::string_view line) override;
    void addDateElement(std::string_view line) override;

    void resetObjectChain() override { objectChain_ = "null"; }
    void setPartChain(std::string_view name) override { partChain_ = name; }
    std::string getObjectChain() const override { return objectChain_; }
    void setObjectChain(std::string_view name) override { objectChain_ = name; }
    std::string getPartChain() const override { return partChain_; }
    void setImageText(std::string_view text) override { imageText_ = text; }
    std::string getImageText() const override { return imageText_; }
    void setLastObject(std::string_view expression) override { lastObject_ = expression; }
    std::string getLastObject() const override { return lastObject_; }

    // The collected rows.
    const std::string& visualDeclarations() const { return visDecl_; }
    const std::string& visualInitialisations() const { return visInit_; }
    const std::string& communicationDeclarations() const { return comDecl_; }
    const std::string& communicationInitialisations() const { return comInit_; }
    const std::string& communicationReads() const { return comRead_; }

private:
    void addVisual(int declaration, std::string_view declarationArguments, int initialisation,
                   std::string_view initialisationArguments);
    // A shape of a picture: named "p_<n>", linked to the part before it.
    void addPart(int declaration, int initialisation, const std::string& fieldsAfterLinks);
    void addElement(int declaration, int initialisation, std::string_view line);
    // One piece of a file: a template section, or a buffer of rows logged by its name when empty.
    struct Piece {
        int section = 0;
        const std::string* buffer = nullptr;
        const char* bufferName = nullptr;
    };
    // Writes one file from its pieces; false when it could not be made.
    bool writeFile(const char* name, std::initializer_list<Piece> pieces) const;

    MakeConstTxt template_;
    int16_t partCounter_ = 0;
    std::string objectChain_ = "null";
    std::string partChain_ = "null";
    std::string lastObject_ = "null";
    std::string imageText_ = "null";
    std::string visDecl_;
    std::string visInit_;
    std::string comDecl_;
    std::string comInit_;
    std::string comRead_;
};

// The picture file of a bitmap part: "jpg\<name>.jpg", the name being the bitmap's between its last
// separator and ".bmp" (empty when the file is no ".bmp").
std::string javaPictureFile(std::string_view bitmapFileName);
