// The model's code as the user-code translator scans it, in any bytes: "$" references, value tokens
// and markers over a small module tree (a definition with one instance and elements of several
// kinds, a module array, a module pointer, a derived definition). None of it may hang or read or
// write outside its text. The same bytes as a model text in the comments before a reference must
// leave the reference one of the code.

#include "FuzzTarget.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/CommentText.h"
#include "lumeno/codegen/UserCodeTranslator.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ReferenceResolver.h"
#include "lumeno/plugin/ModeFlags.h"

#include <memory>
#include <string>

namespace {

constexpr const char* model = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<MODEL>
  <DEVICEDEF>
    <ENUM DID="2" ID="TLevel" Dez="1" Digits="5" Low="0" High="100" Alarm1="0 100" Alarm2="0 100"/>
    <EBIN DID="3" ID="Modes" NumSel="2"><EB_ENTRY SelTxt="Aus" Define="OFF"/><EB_ENTRY SelTxt="An" Define="ON"/></EBIN>
    <ESTR DID="4" ID="TName" MaxChar="8"/>
  </DEVICEDEF>
  <MODULDEF>
    <MODUL DID="10" ID="System">
      <ELEMENT DID="11" Name="Speed" ID="TLevel" AssignType="PAR"/>
      <SUBMODUL DID="12" Name="Ctrl" ID="Ctrl" SmType="0"/>
      <SUBMODUL DID="13" Name="Axis[2]" ID="Axis" SmType="0"/>
      <SUBMODUL DID="14" Name="Ptr[2]" ID="Axis" SmType="3"/>
      <SUBMODUL DID="15" Name="Dos" ID="Doser" SmType="0"/>
    </MODUL>
    <MODUL DID="20" ID="Ctrl">
      <ELEMENT DID="21" Name="Level" ID="TLevel" AssignType="PAR" Array="4" CF="E1 E2"/>
      <ELEMENT DID="22" Name="Mode" ID="Modes" AssignType="STAT"/>
      <ELEMENT DID="23" Name="Label" ID="TName" AssignType="PAR"/>
      <ELEMENT DID="24" Name="Out" ID="TLevel" AssignType="DO" AssignString="DO_X"/>
      <ELEMENT DID="25" Name="Ev" ID="Modes" AssignType="INEVT"/>
      <ELEMENT DID="26" Name="Sema" ID="TLevel" AssignType="SEMA"/>
      <FUNCTION DID="27" LANG="C"><![CDATA[/**/]]>
        <PROC DID="28" NAME="Start" TYP="PUBLIC" RET="void" ARGS="(short x)"><![CDATA[{
}]]></PROC>
      </FUNCTION>
    </MODUL>
    <MODUL DID="30" ID="Axis">
      <ELEMENT DID="31" Name="Pos" ID="TLevel" AssignType="CNT" AssignString="CNT_X"/>
    </MODUL>
    <MODUL DID="40" ID="Base">
      <ELEMENT DID="41" Name="Val" ID="TLevel" AssignType="PAR"/>
    </MODUL>
    <MODUL DID="50" ID="Doser" BASEMODULES="Base"/>
  </MODULDEF>
</MODEL>
)xml";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::keepXmlLibraryReady();
    fuzz::FuzzRun run;
    fuzz::writeFile(fuzz::projectFolder() / "modul.xml", model);
    fuzz::writeFile(fuzz::projectFolder() / "statmach.txt", "###1 template\r\n");
    setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    ImportXml importer;
    if (importer.readFile("modul.xml") != 0) {
        return 0;
    }
    Factory factory(std::make_unique<ConsoleProgress>(true));
    if (factory.CreateSystem(u"Fuzz") != 0) {
        return 0;
    }
    ReferenceResolver references;
    UserCodeTranslator translator;
    translator.setModel(&references);
    translator.addCode("// Label \x01"
                       "Ctrl    \r\n");
    translator.addCode(fuzz::bytesOf(data, size));
    translator.translateSwitch();

    // The same bytes as a model text in the comments that the writer puts behind a label: whatever
    // they hold, the reference behind the comments is one of the label's definition.
    CodeWriter writer(CodeWriter::Format{});
    writer.writeLabelLine("Ctrl");
    const std::string_view text = fuzz::bytesOf(data, size);
    writer.writeModuleCode("// code of module \"" + commentLineText(text) + "\"\r\n/*\r\n * " +
                           commentBlockText(text, " * ") + "\r\n */\r\n$Mode = 1;\r\n");
    UserCodeTranslator behind;
    behind.setModel(&references);
    behind.addCode(writer.moduleCode());
    behind.translateSwitch();
    const std::string& code = behind.code();
    const std::size_t lastLine = code.size() < 3 ? std::string::npos : code.rfind("\r\n", code.size() - 3);
    if (lastLine == std::string::npos || code.compare(lastLine, 3, "\r\n(") != 0 ||
        code.find('$', lastLine) != std::string::npos || !code.ends_with(") = 1;\r\n")) {
        __builtin_trap();
    }
    return 0;
}
