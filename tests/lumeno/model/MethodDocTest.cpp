/*
 * Compares the HTML written for method groups with the expected text, both the table of rows for
 * one typ and the code blocks. The writers take no table as argument: their output lands in the
 * RecordingHtmlTable that exists at the time of the call, so it must be created before they run.
 * The tests cover inherited methods, escaped markup, tabs, origin markers and the case without a
 * table.
 */
#include "lumeno/model/Function.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/RecordingHtmlTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// All methods share the signature "short (short a)" unless a test changes it. The group owns the
// method, so the returned pointer is usable only while the group lives.
Function* add(FunctionList& group, const std::string& name, const std::string& typ, int16_t kind = 3) {
    auto f = std::make_unique<Function>();
    f->setKind(kind);
    f->name = name;
    f->typ = typ;
    f->ret = "short";
    f->args = "(short a)";
    return group.addFunction(std::move(f));
}

// The text is recorded as UTF-16 and compared as Windows-1252, where the sign before inherited
// names is the single byte \xBB.
std::string written(const RecordingHtmlTable& table) {
    return platform::utf16ToWindows1252(table.text);
}

class MethodDoc : public RunTest {};

TEST_F(MethodDoc, PublicRowsNameTheFunctionAndTheModule) {
    FunctionList group;
    Function* info = add(group, "Info", "PUBLIC");
    info->desc = "Liefert\tden Zustand";
    Function* inherited = add(group, "Base", "PUBLIC");
    inherited->inherited = true;
    add(group, "Local", "LOCAL");
    RecordingHtmlTable table;
    group.writeHtmlTable("PUBLIC", "Root.Pump");
    // The tab in the description comes out as a blank, and the LOCAL method yields no row. The
    // literal is split after \xBB because the B and a of "Base" are hex digits and would be read
    // as part of the escape.
    EXPECT_EQ(written(table),
              "<tr> \n<td width=\"50%\" rowspan=2>short <font color=\"red\">Info</font> (short a)<br>Root.Pump (Info)"
              "</td> \n<td>Liefert den Zustand</td></tr> \n<tr><td>(short a)</td></tr> \n"
              "<tr> \n<td width=\"50%\" rowspan=2>short <font color=\"red\">\xBB"
              "Base</font> (short a)<br>Root.Pump (Base)</td> \n<td></td></tr> \n<tr><td>(short a)</td></tr> \n");
}

TEST_F(MethodDoc, MarkupInTypesNamesAndArgumentsIsEscaped) {
    FunctionList group;
    Function* f = add(group, "Get<T>", "PUBLIC");
    f->ret = "A<B>&";
    f->args = "(List<int> l)";
    f->appendCodeRaw("{ return a < b && c > d; }");
    RecordingHtmlTable table;
    group.writeHtmlTable("PUBLIC", "Root.<x>");
    group.writeHtmlCode();
    const std::string text = written(table);
    EXPECT_EQ(text.find("<T>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<int>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<B>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<x>"), std::string::npos) << text;
    // Every part is escaped once: "A<B>&" becomes "A&lt;B&gt;&amp;", while the font tag written
    // around the name stays real markup.
    EXPECT_NE(text.find("A&lt;B&gt;&amp; <font color=\"red\">Get&lt;T&gt;</font> (List&lt;int&gt; l)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("{ return a &lt; b &amp;&amp; c &gt; d; }"), std::string::npos) << text;
}

TEST_F(MethodDoc, CodeBlocksShowMethodsWithoutTheirOriginMarker) {
    // With a width of 2 the tab before "go();" appears as two blanks in the expected block.
    systemSettings().tabWidth = 2;
    FunctionList group;
    Function* start = add(group, "Start", "PERM");
    start->desc = "Startet";
    start->appendCodeRaw("@@@src\tPath/PROC/@@@{\r\n\tgo();\r\n}");
    Function* plain = add(group, "Plain", "LOCAL");
    plain->inherited = true;
    plain->appendCodeRaw("{}");
    // Kind 1 is no method, so neither its heading nor its code may appear in the output.
    Function* machine = add(group, "Machine", "PERM", 1);
    machine->appendCodeRaw("{ machine(); }");
    RecordingHtmlTable table;
    group.writeHtmlCode();
    const std::string label = getNumberedText(35);
    // The text between the @@@ signs is dropped and the code starts at its brace. The description
    // label is written even if the description is empty, as for Plain.
    EXPECT_EQ(written(table), "PERM <font color=\"red\">Start</font><br>\r\n" + label + " Startet<br>\r\n" +
                                  "<pre>short Start(short a)\r\n{\r\n  go();\r\n}</pre>" +
                                  "LOCAL <font color=\"red\">\xBBPlain</font><br>\r\n" + label + " <br>\r\n" +
                                  "<pre>short Plain(short a)\r\n{}</pre>");
}

TEST_F(MethodDoc, NothingIsWrittenWithoutADocumentation) {
    FunctionList group;
    add(group, "Info", "PUBLIC")->appendCodeRaw("{}");
    group.writeHtmlTable("PUBLIC", "Root");
    group.writeHtmlCode();
    // The table is created only after both writers have run, so they must cope with having none,
    // and nothing may be held back and delivered to it later.
    RecordingHtmlTable table;
    EXPECT_TRUE(table.text.empty());
}

} // namespace
