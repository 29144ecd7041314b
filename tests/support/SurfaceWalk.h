#pragma once

// Reads one surface element of a module definition "System" through the model import, as the
// surface item tests need it.

#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/PlugInRunTest.h"

#include <memory>
#include <string>

class SurfaceWalkTest : public RunTest {
protected:
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    // The first surface of the System module made of the surface element.
    const Surface* walk(const std::string& surface) {
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        const auto parsed = parser.parse(
            "<MODEL><MODULDEF><MODUL ID=\"System\">" + surface + "</MODUL></MODULDEF></MODEL>", "modul.xml");
        if (!parsed.root) {
            return nullptr;
        }
        importer->importSections(parsed.root);
        const ModulDef* system = findModulDef("System");
        return system ? system->getFirstSurface() : nullptr;
    }

    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
};
