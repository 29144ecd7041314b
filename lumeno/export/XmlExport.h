#pragma once

// The document that an XML export of the model or of a parameter set is built in: a DOM of the
// XML library whose root is "SDL". The writers of the model export append their elements to it;
// the element kinds add their own attributes and children through it. The file is written whole
// by the serialiser of XmlSerialiser.h, never by the library.

#include "lumeno/export/XmlSerialiser.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

class XmlExport {
public:
    // A new document with its root "SDL". The library's platform is taken for the object's life;
    // the library counts its users, so a model document read meanwhile stays usable.
    XmlExport();
    // Writes into a document of the caller's, which it keeps.
    explicit XmlExport(XERCES_CPP_NAMESPACE::DOMDocument* document) : document_(document) {}
    ~XmlExport();
    XmlExport(const XmlExport&) = delete;
    XmlExport& operator=(const XmlExport&) = delete;

    // False when the library could not be started or the document not made: nothing can be
    // written then.
    bool ready() const { return document_ != nullptr; }
    XERCES_CPP_NAMESPACE::DOMDocument* document() const { return document_; }
    XERCES_CPP_NAMESPACE::DOMElement* root() const;

    // A new element of the document, not yet placed.
    XERCES_CPP_NAMESPACE::DOMElement* createElement(std::string_view tag);
    // A new element appended as the last child of `parent`.
    XERCES_CPP_NAMESPACE::DOMElement* appendElement(XERCES_CPP_NAMESPACE::DOMElement* parent, std::string_view tag);
    // A CDATA section appended as the last child of `parent`.
    void appendCData(XERCES_CPP_NAMESPACE::DOMElement* parent, std::u16string_view text);
    // The value is 8-bit text of the model's code page.
    static void setAttribute(XERCES_CPP_NAMESPACE::DOMElement* node, std::string_view name, std::string_view value);
    // The value is UTF-16 text, kept whole.
    static void setAttribute(XERCES_CPP_NAMESPACE::DOMElement* node, std::string_view name, std::u16string_view value);
    static void setAttribute(XERCES_CPP_NAMESPACE::DOMElement* node, std::string_view name, const char* value) {
        setAttribute(node, name, std::string_view(value));
    }

    // Writes the document whole through a temporary file and a rename, in `encoding`: 0 written,
    // -1 not written, which the log tells naming the file. Control characters that had to be left
    // out are logged once.
    int writeFile(const std::filesystem::path& path, XmlEncoding encoding = XmlEncoding::Latin1) const;

    // The kind of the surface whose objects are being written (Surface::Type); the position texts
    // of the controller's surfaces depend on it.
    int16_t currentSurfaceType = 0;
    // True while the objects of a menu are written.
    bool inMenu = false;

private:
    XERCES_CPP_NAMESPACE::DOMDocument* document_ = nullptr;
    bool ownsDocument_ = false;
    bool platformTaken_ = false;
};
