// Texts the final step of a target puts together from what the elements collected: the images'
// initial values in project.tio and the calibration struct in project.io.

#include "lumeno/codegen/CodeWriter.h"

std::string CodeWriter::initialValuesText() const {
    const Sections& s = sections_;
    // One initialiser for the flags: the communicated ones first, as the struct declares them.
    std::string text =
        s.flagInit + "\t// From here on all flags that are not communicated\r\n" + s.localFlagInit + "};\r\n\r\n";
    // The images' checksums are computed by the controller; their initial value is 0.
    for (const std::string* init : {&s.paramInit, &s.procInit, &s.systemInit}) {
        text += *init + "\t0//Checksum\r\n};\r\n\r\n";
    }
    return text;
}

std::string CodeWriter::calibrationStructText() const {
    std::string text = sections_.calibrationStruct + "\tshort\tchecksum;\r\n";
    text += "\t} EEP_Kali; // Changeable calibration values\r\n\r\n";
    // The embedded HMI edits a copy of the values before they are stored.
    if (format_.embeddedHmi) {
        text += "extern EEP_Kali QL_MRAM kaliEd;\r\n\r\n";
    }
    return text;
}
