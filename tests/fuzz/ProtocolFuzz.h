/*
 * Gives a target a fixed structure list and communication options whose three answering objects
 * reply with constants or do nothing. The burst_block target makes its FundelFolder first, then
 * writes the list as struct.lst into the project folder, and only then creates its struct_tables
 * and a CCommInterface with these options. No answer depends on an earlier call, so the input
 * alone steers a run.
 */
#pragma once

// What the targets of the protocol, burst and parameter readers share: a project whose structure
// list has elements of every kind those readers place, and the plug-in's and main window's
// answers as quiet stand-ins.

#include "FuzzTarget.h"

#include "common/values/CCommInterface.h"
#include "common/values/ProtocolServices.h"

namespace fuzz {

// The number that starts the last column leaves room for the size column: the DOUBLE at 16 takes 8
// bytes, so the TIME row follows at 24. Keep both in step when adding a row.
inline const char* protocolStructList() {
    return "1 CtrID\n"
           "--------\n"
           "000001\tSHORT\t2\tM0\tAI\tF.In\t1.0000\t0 B\n"
           "000002\tBYTE\t1\tM0\tDI\tF.Key\t1.0000\t2/1\n"
           "000003\tFLOAT\t4\tM0\tAI\tF.Analog\t1.0000\t4,0.5 B\n"
           "000004\tULONG\t4\tM0\tCNT\tF.Count\t1.0000\t8 B\n"
           "000005\tDOUBLE\t8\tM0\tPROCESS\tF.Proc\t1.0000\t16 B\n"
           "000006\tTIME\t4\tM0\tTI\tF.Time\t1.0000\t24 B\n"
           "000007\tUSHORT\t2\tM0\tFLAG\tF.Flag\t1.0000\t30\n"
           "000008\tSHORT\t2\tP0\tPAR\tF.Par\t1.0000\t6\n"
           "000009\tSTRING\t8\tP0\tPAR\tF.Text\t1.0000\t8\n"
           "000010\tLONG\t4\tP0\t_SYSTEM\tF.Sys\t1.0000\t6\n";
}

class QuietProtocolPlugIn : public ProtocolPlugInAnswers {
public:
    void setProtokollState(int16_t) override {}
    void buildProtElemTab() override {}
    int32_t graficTime() override { return 100; }
    int32_t protokollRate() override { return 100; }
    NoValueMarkers noValueMarkers() override { return {}; }
    int16_t uniCode() override { return code; }
    int16_t sysParsExport() override { return 1; }
    int16_t procsExport() override { return 1; }
    int16_t katakanaReplace(int16_t character) override { return character; }
    std::string standardValueText(const std::string&) override { return "1.5"; }
    std::u16string standardText(const std::string&) override { return u"Text"; }
    bool refusesValue(const std::string&, std::u16string_view) override { return false; }
    std::u16string elementDescription(const std::string&) override { return u"d"; }
    std::u16string dlgText(const char*) override { return u"t"; }
    std::string languageText(const std::string& text) override { return text; }
    // Leaves the header and the values as the caller passed them.
    int importParXml(const std::string&, parHeader&, std::vector<parValue>&) override { return 0; }
    // Only the number of values is read here, not the values themselves.
    void exportParXml(const parHeader&, const std::vector<parValue>& values) override { keep(values.size()); }

    int16_t code = 0;
};

class QuietProtocolWindow : public ProtocolWindow {
public:
    // Answers at once, so no run waits for a user.
    bool askQuestion(int32_t) override { return true; }
    void raiseMessage(int32_t, const std::string&) override {}
    void openTemporaryRecording() override {}
    void notify(int32_t, int32_t) override {}
    std::string openDocument(const std::filesystem::path&) override { return {}; }
};

class QuietApplication : public CommApplication {
public:
    int recordPanelMode() override { return 1; }
    int startMode() override { return mode; }
    std::u16string menuText(std::string_view) override { return {}; }
    bool askYesNo(const std::u16string&, const std::u16string&) override { return false; }
    void showText(const std::u16string&) override {}
    void raiseMessage(int32_t) override {}
    // Ignored, since the same process goes on to the next input.
    void requestQuit() override {}

    int mode = 2;
};

// Makes new objects on each call, so a code or mode changed during one input does not reach the
// next.
inline CommInterfaceOptions quietCommOptions() {
    CommInterfaceOptions options;
    options.application = std::make_shared<QuietApplication>();
    options.protocolPlugIn = std::make_shared<QuietProtocolPlugIn>();
    options.window = std::make_shared<QuietProtocolWindow>();
    return options;
}

} // namespace fuzz
