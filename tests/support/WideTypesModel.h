#pragma once

// The sample grown by three parameters of the wide and the signed types at its root, each marked
// for the CSV export: Big32 an unsigned long (3000000000), U16v an unsigned short (40000), S8 a
// signed char (-5), their types forced (5, 3, 0). Surface 104 shows each in a text field below the
// sample's own fields.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Empty when the model was grown; otherwise the text that was not found.
inline std::string addWideTypes(const std::filesystem::path& project) {
    std::string model;
    {
        std::ifstream in(project / "modul.xml", std::ios::binary);
        model.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto insertAfter = [&model](const std::string& at, const std::string& text) {
        const std::size_t found = model.find(at);
        if (found == std::string::npos) {
            return false;
        }
        model.insert(found + at.size(), text);
        return true;
    };
    const std::string devices = "  <DEVICEDEF>\n";
    const std::string rootModule = "    <MODUL ID=\"System\" Info=\"Pumpenstation\">\n";
    const std::string surface = "      <SURFACE_VIS DID=\"104\" Nr=\"104\" BKCOL=\"FFFFFF\">\n";
    if (!insertAfter(devices,
                     "    <ENUM DID=\"71000\" ID=\"TBig32\" FTYPE=\"5\" Digits=\"10\" Dez=\"0\" Low=\"0\""
                     " High=\"4294967294\" Alarm1=\"0 4294967294\" Alarm2=\"0 4294967294\"/>\n"
                     "    <ENUM DID=\"71001\" ID=\"TU16\" FTYPE=\"3\" Digits=\"5\" Dez=\"0\" Low=\"0\" High=\"65534\""
                     " Alarm1=\"0 65534\" Alarm2=\"0 65534\"/>\n"
                     "    <ENUM DID=\"71002\" ID=\"TS8\" FTYPE=\"0\" Digits=\"4\" Dez=\"0\" Low=\"-127\" High=\"127\""
                     " Alarm1=\"-127 127\" Alarm2=\"-127 127\"/>\n")) {
        return devices;
    }
    if (!insertAfter(rootModule,
                     "      <ELEMENT DID=\"71010\" Name=\"Big32\" ID=\"TBig32\" AssignType=\"PAR\" CF=\"X1\""
                     " FormatString=\"SV=3000000000\" Desc=\"Gross\"/>\n"
                     "      <ELEMENT DID=\"71011\" Name=\"U16v\" ID=\"TU16\" AssignType=\"PAR\" CF=\"X1\""
                     " FormatString=\"SV=40000\" Desc=\"Mittel\"/>\n"
                     "      <ELEMENT DID=\"71012\" Name=\"S8\" ID=\"TS8\" AssignType=\"PAR\" CF=\"X1\""
                     " FormatString=\"SV=-5\" Desc=\"Klein\"/>\n")) {
        return rootModule;
    }
    if (!insertAfter(surface, "        <ELEM DID=\"71020\" Name=\"Big32\" Darstellungsart=\"VNText1\" xpos=\"200\""
                              " ypos=\"-190\"/>\n"
                              "        <ELEM DID=\"71021\" Name=\"U16v\" Darstellungsart=\"VNText1\" xpos=\"200\""
                              " ypos=\"-210\"/>\n"
                              "        <ELEM DID=\"71022\" Name=\"S8\" Darstellungsart=\"VNText1\" xpos=\"200\""
                              " ypos=\"-230\"/>\n")) {
        return surface;
    }
    std::ofstream(project / "modul.xml", std::ios::binary | std::ios::trunc) << model;
    return {};
}
