#pragma once

// The C texts of one element that the translation of the model's code puts in place of a "$"
// reference: how the code reaches its value in its instance's data, through an independent
// module's global structure and through its descriptor, its event mask and its element index.
// The element constants of a target know these texts; until they hand them over, ModelElementTexts
// makes them from the element's own C names.

#include <cstdint>
#include <string>

class Element;
class Modul;

class ElementCodeTexts {
public:
    virtual ~ElementCodeTexts() = default;
    // The C expression of the value in the data of `owner`, the module that holds the element.
    virtual std::string dataAccess(Element& element, Modul& owner) = 0;
    // The same through the global structure of the independent module around `owner`; it holds
    // "__Global[" index "]".
    virtual std::string globalAccess(Element& element, Modul& owner) = 0;
    // The C address of the element's descriptor (a CElement).
    virtual std::string descriptorAddress(Element& element, Modul& owner) = 0;
    // The C expression of an IO element's value as its assign reads it.
    virtual std::string ioAccess(Element& element, Modul& owner) = 0;
    // Bit n-1 for event n (1 to 9); above 0 for a communication element.
    virtual uint16_t eventMask(const Element& element) = 0;
    virtual bool isInUse(const Element& element) = 0;
    virtual bool isCanOpenSdoOnly(const Element& element) = 0;
    // The element's number in the element-index tables; -1 while it has none.
    virtual int32_t elementIndex(const Element& element) = 0;
};

class ModelElementTexts : public ElementCodeTexts {
public:
    std::string dataAccess(Element& element, Modul& owner) override;
    std::string globalAccess(Element& element, Modul& owner) override;
    std::string descriptorAddress(Element& element, Modul& owner) override;
    std::string ioAccess(Element& element, Modul& owner) override;
    uint16_t eventMask(const Element& element) override;
    bool isInUse(const Element& element) override;
    bool isCanOpenSdoOnly(const Element& element) override;
    int32_t elementIndex(const Element& element) override;
};
