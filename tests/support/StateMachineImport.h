#pragma once

// A whole model import of a module definition "PumpDef" (one instance under "System") whose body
// holds the given text, for the tests of the state machines: the checks, the expansion and the
// translation run as at the end of every import.

#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The Names of the object's children in their order.
inline std::vector<std::string> childNames(const STMObj& o) {
    std::vector<std::string> names;
    for (const STMObj* c : o.children()) {
        names.push_back(c->Name);
    }
    return names;
}

class StateMachineImportTest : public RunTest {
protected:
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    // Imports a model whose PumpDef holds `pumpBody`; more definitions may follow in `more`, and
    // more entries of System in `systemEntries`.
    void importPump(const std::string& pumpBody, const std::string& more = "", const std::string& systemEntries = "") {
        dir.write("modul.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MODEL>" + sectionsBefore +
                                   "<MODULDEF><MODUL ID=\"System\">"
                                   "<SUBMODUL DID=\"9\" Name=\"Pump\" ID=\"PumpDef\" SmType=\"0\"/>" +
                                   systemEntries +
                                   "</MODUL>"
                                   "<MODUL ID=\"PumpDef\">" +
                                   pumpBody + "</MODUL>" + more + "</MODULDEF></MODEL>");
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        ASSERT_EQ(importer->readFile("modul.xml"), 0);
    }

    // The messages whose place lies in a state-machine section, as "<place>|<text>" with the
    // place from "SDL/" on.
    static std::vector<std::string> machineMessages() {
        std::vector<std::string> found;
        for (const std::string& message : sentMessages()) {
            const std::size_t at = message.find("SDL/");
            if (message.find("STATEMACHINE") != std::string::npos && at != std::string::npos) {
                found.push_back(message.substr(at));
            }
        }
        return found;
    }

    static StateMachineList* pumpSections() {
        ModulDef* def = findModulDef("PumpDef");
        return def ? def->getFirstStateMachineList() : nullptr;
    }

    static StateMachine* pumpMachine(const std::string& name) {
        StateMachineList* sections = pumpSections();
        return sections ? sections->findMachine(name) : nullptr;
    }

    std::unique_ptr<ImportXml> importer;
    // Sections of the model file before its MODULDEF (settings).
    std::string sectionsBefore;
};
