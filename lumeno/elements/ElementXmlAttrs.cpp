// The attributes that the numeric, text and time elements add to their ELEMENT of the model
// export. The selection element's are written with its selection texts (EBin.cpp); a date element
// adds none.

#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/export/XmlExport.h"
#include "platform/Numbers.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>

void ENum::writeXmlAttrs(XmlExport*, XERCES_CPP_NAMESPACE::DOMElement* node) {
    if (!node) {
        return;
    }
    XmlExport::setAttribute(node, "Dez", std::to_string(getDecimals()));
    XmlExport::setAttribute(node, "Low", platform::formatC("%f", low_));
    XmlExport::setAttribute(node, "High", platform::formatC("%f", high_));
    // The unit as the template gives it, not translated: every script goes out whole.
    XmlExport::setAttribute(node, "Unit", std::u16string_view(unit_));
    XmlExport::setAttribute(node, "Alarm1", platform::formatC("%f", alarm1Min_));
    XmlExport::setAttribute(node, "Alarm2", platform::formatC("%f", alarm2Min_));
    XmlExport::setAttribute(node, "Digits", std::to_string(digits_));
}

void EStr::writeXmlAttrs(XmlExport*, XERCES_CPP_NAMESPACE::DOMElement* node) {
    if (node) {
        XmlExport::setAttribute(node, "MaxChar", std::to_string(maxChar_));
    }
}

void ETim::writeXmlAttrs(XmlExport*, XERCES_CPP_NAMESPACE::DOMElement* node) {
    if (node) {
        XmlExport::setAttribute(node, "Type", std::to_string(timeType_));
    }
}
