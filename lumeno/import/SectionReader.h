#pragma once

// The reader of one section of the model file. The walker makes one for every element of the
// section's tag that it meets in the section's pass and hands it the element; what the reader
// reads goes to the model classes' setters and to the run. The conventions every reader shares
// (DEBUG elements, source names, stray text, unrecognised tags) are the importer's.
//
// A new section is one reader class in a file pair of its own and one line in the walker's table
// of passes.

#include "lumeno/import/XmlDocument.h"

#include <memory>

class ImportXml;

class SectionReader {
public:
    explicit SectionReader(ImportXml& importer) : importer_(importer) {}
    virtual ~SectionReader() = default;
    SectionReader(const SectionReader&) = delete;
    SectionReader& operator=(const SectionReader&) = delete;

    // Reads the section element; the walker has pushed its tag as context.
    virtual void read(const XmlNode& section) = 0;

    // Hands every attribute of the element to the system settings.
    static void applyAttributesAsSettings(const XmlNode& node);
    // Pushes the element's "DID" as context.
    static void pushDid(const XmlNode& node);

protected:
    ImportXml& importer() { return importer_; }
    // A child the section does not know, reported under its own name.
    void reportUnrecognisedChild(const std::string& name);

private:
    ImportXml& importer_;
};

using SectionReaderMaker = std::unique_ptr<SectionReader> (*)(ImportXml& importer);

template <typename Reader> std::unique_ptr<SectionReader> makeSectionReader(ImportXml& importer) {
    return std::make_unique<Reader>(importer);
}
