// Runs the model import headless on a project folder and prints what it built, one view per
// switch. Used by tests, the demo and by hand; never installed.

#include "ActionDump.h"
#include "Calls.h"
#include "ServiceCalls.h"
#include "ChartDump.h"
#include "DebugViewDump.h"
#include "IconDump.h"
#include "DiagramDump.h"
#include "DiagramPictureDump.h"
#include "MethodDump.h"
#include "ObjectViewerDump.h"
#include "StateMachineDump.h"
#include "TranslateDump.h"
#include "StructListDump.h"
#include "SetValues.h"
#include "SizeArgument.h"
#include "SurfaceRef.h"
#include "DisplayCalls.h"
#include "HtmlCalls.h"
#include "ViewPicture.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInServices.h"
#include "lumeno/api/CompileRun.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/model/Function.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/codegen/TargetTextTable.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/elements/Formula.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/codegen/StructLstTarget.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/xmlexport/ModelXmlExport.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/import/SettingLists.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ModulList.h"
#include "lumeno/model/SurfacePicture.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/actionobj/VisActionList.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/statement/StatementTranslator.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/views/DiagramPicture.h"
#include "lumeno/views/SysInfoPictures.h"
#include "lumeno/actionobj/VisTouchKey.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"
#include "tools/ToolArguments.h"
#include "tools/ToolRun.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The caller picks the stream: --help prints the text on standard output and ends with 0, the
// usage errors found in main print it on standard error and end with 2. Nothing ties the text to
// the parser, so an option added there has to be described here by hand.
void usage(std::ostream& out) {
    out << "usage: lumeno-dump --project <folder> [--settings] [--summary] [--devices] [--dev-def] [--energy] [--defs]\n"
                 "                   [--assigns] [--numeric] [--values] [--surface-defs] [--tree] [--find REF]\n"
                 "                   [--elements] [--targets] [--texts] [--text-tables DIR]\n"
                 "                   [--formula TEXT] [--pictures] [--surfaces] [--render [MODULE/]SURFACE --png FILE\n"
                 "                   [--size WxH] [--standard-values] [--set NAME=VALUE ...] [--held NAME=VALUE ...]\n"
                 "                   [--desk-language]]\n"
                 "                   [--emit ID] [--visdefs] [--fields]\n"
                 "                   [--action-objects] [--signals DEF] [--charts DIR] [--icons]\n"
                 "                   [--action-records] [--run-actions] [--debug-view MODULE]\n"
                 "                   [--debug-surfaces MODULE]\n"
                 "       lumeno-dump --project <folder> --diagrams DEF --png FOLDER [--active NAME,...] [--hit X,Y]\n"
                 "       lumeno-dump --project <folder> --object-viewer DEF [--class] [--depth N] [--uses]\n"
                 "                   --png FILE [--hit X,Y ...]\n"
                 "       lumeno-dump --project <folder> --compile <out>\n"
                 "       lumeno-dump --project <folder> --read-struct-lst\n"
                 "       lumeno-dump --project <folder> --translate <in> <out>\n"
                 "       lumeno-dump --project <folder> --calls [--sim]\n"
                 "       lumeno-dump --help\n"
                 "  --settings  every member of the system settings as name=value\n"
                 "  --summary   the model's title, version, sections and defines in a few lines\n"
                 "  --devices   the data-type templates in chain order, each with its fields, then the energy\n"
                 "              groups and profiles\n"
                 "  --dev-def   the selection defines as the controller export writes them\n"
                 "  --energy    the energy elements of every definition, then the total types\n"
                 "  --defs      the module definitions in list order, each with its sub-module entries, element\n"
                 "              definitions (size and sign derived, \"-\" for no C type) and surfaces in chain\n"
                 "              order\n"
                 "  --assigns   per assign type -105, 0 to 32: type, kind's type, real assign, memory keyword,\n"
                 "              kind name, origin, name prefix and class text, TAB-separated\n"
                 "  --numeric   per element definition with a numeric template, in definition order, the element\n"
                 "              as built (standard value set): name, value text with unit, range text, scale\n"
                 "              divisions and type limit, TAB-separated\n"
                 "  --values    per element definition with a binary, string, time or date template, in\n"
                 "              definition order, the element as built (standard value set): name, class, value\n"
                 "              text, standard value text and the C initialiser of the standard value, TAB-separated\n"
                 "  --surface-defs  per module definition and template surface in chain order: definition,\n"
                 "              keyword, name, PosX, PosY, SizeX, SizeY, BKCOL, FGCOL (\"unset\" when not set),\n"
                 "              TYP, topmost/sizeable/autoopen as three digits and the object count, TAB-separated\n"
                 "  --tree      the module tree as the factory builds it, in pre-order: full name, definition,\n"
                 "              C name, ArraySize, instance index, SmType, element count and path name, TAB-separated\n"
                 "  --find      the element a run-time reference names from \"Root\": its module's full name, a\n"
                 "              point and its name, or \"none\"\n"
                 "  --elements  every element of the tree in pre-order: module and name, assign type, Desc as\n"
                 "              read, standard value, protocol mask, assign string and data offset, TAB-separated\n"
                 "  --targets   the controller export's targets after their id and PTL passes: full name, CtrID,\n"
                 "              second CtrID, own CtrID and PTL entries, TAB-separated\n"
                 "  --texts     each section of the language text store and its entries with their languages\n"
                 "  --text-tables  every key of the text store, in store order, added to the target and the\n"
                 "              documentation text tables of the controller languages; writes DIR/ctr.txt and\n"
                 "              DIR/doku.txt and prints each table's language, entries and bytes\n"
                 "  --formula   the value of an equation without element names, as \"%.6f\"\n"
                 "  --st FILE   the C text of the statement-language code in FILE as a function group\n"
                 "              translates it (no indent, no braces), byte for byte, after the lines that report\n"
                 "              a text that does not parse (context \"ST\"; then no code and exit code 1)\n"
                 "  --st-function FILE  the same as the body of one function: one level in, in braces\n"
                 "  --pictures  the picture definitions in list order: name, position and the type numbers of\n"
                 "              their objects\n"
                 "  --surfaces  per module definition and template surface in chain order:\n"
                 "              \"<definition>/<KIND>:<name>:\" and the type numbers of its objects; KIND is the\n"
                 "              keyword of the surface's kind without \"SURFACE_\" (VIS, ICON, CTR, PRINT, SIGICON,\n"
                 "              SIGNAL), since names repeat across kinds\n"
                 "  --render    draws the surface that MODULE/SURFACE names, as a view of that module instance\n"
                 "              with its origin in the upper left corner shows it, into the PNG file (default\n"
                 "              size 400x200); MODULE is a full name as --tree prints it (Root.Tank), SURFACE a\n"
                 "              visualisation surface's name or KIND:NAME for another kind (Root.Tank/ICON:0);\n"
                 "              MODULE/debug:NAME a surface of MODULE's debug view (a diagram's picture framing in\n"
                 "              red what the --set values of its state elements name); what a SIGNAL surface\n"
                 "              draws left of or above the origin (its connections) moves the corner there;\n"
                 "              without MODULE the surface is the root's. The fields show the instance's own\n"
                 "              elements; each --set gives the elements that the surface's fields name NAME, or\n"
                 "              else that module's element NAME, the value first; the conditions then decide\n"
                 "              VALUE is checked as an entry into the element: a number of its kind (no finer than\n"
                 "              its decimals) within its range, a selection text or number of a binary element;\n"
                 "              with --standard-values the elements first show their standard values, as the\n"
                 "              documentation's pictures show them; --held NAME=VALUE sets a value the controller\n"
                 "              holds, taken outside the element's range too; --desk-language draws in the\n"
                 "              operator's language of the project's config.ini (VisLanguage), as the program\n"
                 "              shows it, with its decimal comma where the desk writes one\n"
                 "  --charts    each chart of the module tree's visualisation surfaces, in pre-order, drawn in\n"
                 "              playback over 600 generated records into DIR/chart<k>.png; prints per chart\n"
                 "              \"chart<k>.png <definition> elements=<n> points=<count> bk=<RRGGBB>\"\n"
                 "  --emit      the root module's controller surface ID as the design compilation writes it: its\n"
                 "              C lines, then \"block <index>: <hex>\" per record of the target data and\n"
                 "              \"picture <offset>: <hex>\" per picture record of ksml.bmp\n"
                 "  --visdefs   the display definitions in list order: name, kind (\"-\" for chart definitions)\n"
                 "              and user type, TAB-separated\n"
                 "  --fields    the element fields of the module tree's surfaces, in pre-order: module and\n"
                 "              surface, Name, display definition and the bound element (\"-\" for none),\n"
                 "              TAB-separated\n"
                 "  --action-objects  the objects with actions or keys on the module tree's surfaces, in\n"
                 "              pre-order: module and surface, type, keyword (\"-\" for none), key code and the\n"
                 "              type codes of the action chain (\"-\" for none), TAB-separated; then per entry of\n"
                 "              the global action keys, newest first: \"global\", definition and surface, the\n"
                 "              key object's type (\"-\" for a surface's own entry) and the flag\n"
                 "  --debug-view MODULE  the objects of the debug view of MODULE (instance name or full name),\n"
                 "              its surface \"0\" and its energy surface: surface, type, x, y, width, height (\"-\"\n"
                 "              without a size of its own), text or reference (\"<name> (unbound)\" for a field\n"
                 "              without its element), display definition and options, TAB-separated\n"
                 "  --diagrams DEF  each state machine, then each activity, of the module definition DEF\n"
                 "              built as a new diagram, the nodes that --active NAME,... names marked, drawn at\n"
                 "              1:1 on white 2100x2100 into FOLDER/<Name>.png (--png FOLDER); prints per diagram\n"
                 "              \"DIAGRAM <Name> handle=<h> size=<cx>x<cy>\", a line per node \"<TAG> <name> id=<id>\n"
                 "              rect=<l>,<t>,<r>,<b>\" (children two blanks deeper), per transition or flow \"<TAG>\n"
                 "              from=<name> to=<name or -> label=<l>,<t>,<r>,<b> desc=<Desc>\" and, with --hit X,Y,\n"
                 "              \"HIT <TAG> <name>\" or \"HIT -\"\n"
                 "  --debug-surfaces MODULE  the surfaces of the debug view of MODULE in order,\n"
                 "              \"<name>\\t<SURFACE_VIS|SURFACE_ICON>\\t<type numbers of its objects joined by \",\">\",\n"
                 "              then per element of MODULE that a diagram's picture follows \"BIND\\t<element>\\t<surface>\"\n"
                 "  --icons     per module of the tree in pre-order: its icon and signal-icon surfaces, which\n"
                 "              icons of it show (\"<module>/ICON:<name> surface objects=<n>\"); then each object on\n"
                 "              its surfaces that shows another module: a module icon (12, that module's icon\n"
                 "              surface in miniature, opening its visualisation surface of the same name when\n"
                 "              clicked), a full view (14, embeds that module's visualisation surface) and a signal\n"
                 "              icon (25, a sub-module's signal-icon surface), with Name, the module bound, the\n"
                 "              object count and name of the surface shown, offset and zoom, the label position, a\n"
                 "              full view's size, the access level a click needs and what chooses an array\n"
                 "              instance (the element, or \"constant\"); and each embedded display (22): display\n"
                 "              number, name, position, size in pixels and zoom\n"
                 "  --action-records  per module in pre-order, its controller surfaces written as a design\n"
                 "              compilation of that module writes them: per action object or touch key\n"
                 "              \"chain <module>/CTR:<surface> <DID> <type> <keyword>\", then each target data\n"
                 "              record it wrote as \"<label> <index>: <hex>\" in writing order (an action's record\n"
                 "              labelled with its tag, the last action's first; pictures \"data\"; the object's own\n"
                 "              \"record\"), its C line (\"C\"), the module-table lines (\"M\") and the doACNPROC\n"
                 "              lines (\"P\") its actions added; then \"key <row>\" per row of the global action-key\n"
                 "              table\n"
                 "  --run-actions  per module in pre-order and visualisation surface, what runs on the PC, in\n"
                 "              order: \"<module>/<surface> open\" (the first enter object's actions), \"... click\n"
                 "              <DID> at=(x,y)\" per action icon, \"... close\" (every exit object's actions); under\n"
                 "              each, an action that changes an element is carried out alone and prints \"<tag>\n"
                 "              <element> <num|bin|str|tim|dat> <before> -> <after>\" (a copy adds \"from <source>\"),\n"
                 "              the others say what they would do and touch no window, message or connection\n"
                 "  --signals   the signal functions that the module definition DEF's signal-flow surfaces\n"
                 "              become in a design compilation: per function its head line, then its code\n"
                 "  --methods   per module definition and function group \"GROUP <def> <n> LANG=<LANG>\n"
                 "              level=<level>\", its declarations as \"< \" lines and code as \"= \" lines; then\n"
                 "              per function \"FUNCTION <def>.<NAME> kind=<k> TYP=<TYP> RET=<RET> ARGS=<ARGS>\n"
                 "              inherited=<0|1> overrides=<0|1> fptr=<0|1> depth=<n> translated=<0|1>\" and as\n"
                 "              \"| \" lines its banner, \"<RET> <NAME><ARGS>\" and code (CR dropped)\n"
                 "  --statemachines DEF  per STATEMACHINE section of the module definition DEF \"STATEMACHINE\n"
                 "              DID=<did>\", per machine \"MACHINE <Name> TYP=<TYP>\" and its expanded tree, one\n"
                 "              object a line; then its state types, state elements and functions\n"
                 "  --task-functions  the declarations, then the definitions, of the task functions that the\n"
                 "              controller export builds, after its PTL lists, with every instance written (no\n"
                 "              timer rows); a PTL list that names no task is reported\n"
                 "  --method-doc DEF  what the methods of the module definition DEF hand the documentation's\n"
                 "              element table: the public-function rows (labelled with the first instance's\n"
                 "              full name) and the method code blocks\n"
                 "  --sequences DEF  per sequence diagram of the module definition DEF \"SEQUENCEDIAGRAM <NAME>\n"
                 "              TYP=<TYP> steps=<step kinds> events=<event elements>\" (lists joined by \",\"), then\n"
                 "              its function as --methods prints it\n"
                 "  --activities DEF  per activity of the module definition DEF \"ACTIVITY <Name> TYP=<TYP>\", its\n"
                 "              nodes a line each, two blanks a level, \"<TAG> <Name>[ new=<NewState>][ cond=<Cond>]\",\n"
                 "              then its function as --methods prints it\n"
                 "  --object-viewer  the object viewer of the module definition DEF over the model file: its\n"
                 "              object diagram (with --class the class diagram) drawn at (0, 0) on white with N\n"
                 "              levels below the module (default 3) into the PNG file; per box in tree order\n"
                 "              \"BOX <instance path or -> id=<id> name=<name> smType=<n> rect=<l>,<t>,<r>,<b>\",\n"
                 "              under it \"LINE <kind> rect=... <text>\" per line and, with --uses (the use scan),\n"
                 "              \"USE <name> <code>\" and \"REF <label> line=<n> op=<0|1> owner=<id> <name>\"; per\n"
                 "              --hit \"HIT <code> <path texts joined by |>\", its \"USER <text>\" and \"REF ...\"\n"
                 "              lines; \"DEPTH <deepest level drawn>\" last\n"
                 "Every view sees one import, whichever is asked: the model as a visualisation run imports it,\n"
                 "  --compile   the design compilation of the controller export, without a display, writing\n"
                 "              the target files (module.c, module.h, module.ref, source.h, source.c, project.io,\n"
                 "              project.tio, ksml.bmp, ctr.txt, doku.txt, ctr.ini, doku.ini and, by the settings, the\n"
                 "              split sources and the numbered module files) into the folder <out>, made when\n"
                 "              missing; exit code 1 when a file could not be written; with the controller\n"
                 "              setting GX=1 also instances.xml, the module tree as XML; dev_def.h, memio.dok,\n"
                 "              the preserve tables (preservePar.c, preserveSys.c, preserveProc.c), struct.lst,\n"
                 "              the memory-layout list, unused.txt and the log Common.log go there too: the\n"
                 "              project folder stays as it was. A target's files are put in place together\n"
                 "              once it is complete; a compilation that fails or counts an error leaves the\n"
                 "              files that were in <out>. The project's copy batches copy_verz.sh\n"
                 "              (copy_mot.sh for a big-endian target) and o_copy.sh run in the project folder\n"
                 "              after their target's files are in place, as the program's /EXPCTR runs them;\n"
                 "              exit code 1 when one fails or hangs\n"
                 "  --read-struct-lst  the project's struct.lst as the main program reads it: per line taken\n"
                 "              \"entry <id> <type> <size> <area> <kind> <path> <address>\" (type, area and kind\n"
                 "              as the reader's numbers), and \"missing <path>\" after one whose element the\n"
                 "              module tree lacks, \"forced <path> <6|7>\" after one whose model forces a\n"
                 "              float or a double (the line's bytes hold one; other FLOAT lines an integer);\n"
                 "              refused lines on standard error and exit code 1\n"
                 "  --model-xml the definitions of the model as an XML document into the file <out>: system\n"
                 "              settings (SYSTEMDEF), language texts (TEXTDEF), data-type templates (DEVICEDEF),\n"
                 "              pictures (PICTDEF), picture-list displays (VISUALDEF) and module definitions\n"
                 "              (MODULDEF); exit code 1 when it could not be written\n"
                 "  --translate the model notation (\"$\" references and value tokens) of the file <in> translated\n"
                 "              as module.c's text over the module tree of the controller export, into <out>;\n"
                 "              exit code 1 when the translation reported an error (<out> written all the same)\n"
                 "  --calls     the main program's start calls into the library on a host without windows (with\n"
                 "              --sim the project's simulation library sim.so is loaded and the run simulates),\n"
                 "              then one call per line of standard input, \"<export> <words>\" printing\n"
                 "              \"<export> -> <result> <outs>\" (\"-\" for no result) and \"value NAME\" printing\n"
                 "              \"NAME=<value>\"; words are split at blanks, \"...\" keeps blanks (\\\" and \\\\ inside);\n"
                 "              what the library asks of the host's channel prints as \"channel cycle\" and\n"
                 "              \"channel step <clock>\"; then the stop calls. Exit code: the quit code the run\n"
                 "              asked for, else 0. The display library's display exports are called by name too\n"
                 "              (\"null\" the view, \"&\" an out value printed after the result, a list of numbers\n"
                 "              \"1,2,3\"), and \"display-png N FILE\" saves what a window shows of display N\n"
                 "              (frame size times zoom) as PNG; the library's boxes print on standard error as\n"
                 "              \"<caption>: <text>\"; \"copy_ctrbmp @FILE\" hands the file's bytes over as the\n"
                 "              controller's pictures, \"get_smdoku\" and \"get_signaldoku\" print the picture's\n"
                 "              size (\"null\" before it is made), and \"save-display N NAME\" saves display N as\n"
                 "              a documentation page does, as NAME + \"png\" in the documentation folders\n"
                 "with the module tree built and the pictures loaded (a missing one ends the run). --targets,\n"
                 "--emit, --action-records and --read-struct-lst import as the controller export does instead,\n"
                 "leave the project byte for byte (their log goes to $XDG_STATE_HOME/vorlane/Common.log) and go\n"
                 "with none of --render, --charts, --icons and --run-actions.\n"
                 "exit code: 0 done; 1 the project could not be read, a fatal error ended the run (its message\n"
                 "on standard error, nothing printed or drawn after it) or a view failed; 2 a usage error or a\n"
                 "--set VALUE that its element does not take (no picture written)\n";
}

// The options that take the next argument as their value.
bool takesValue(std::string_view option) {
    // Asked only after the option chain in main has found no branch to take. A hit then means that
    // the value is missing or was refused, as for a --set at the end of the line or a --depth
    // whose number does not parse, and the message can say so. An option with a value that is left
    // out of this list would be reported as unknown instead.
    static constexpr std::string_view withValue[] = {"--project", "--text-tables", "--find",   "--formula",
                                                     "--render",  "--png",         "--size",   "--set", "--held",
                                                     "--charts",  "--emit",        "--debug-view", "--signals",
                                                     "--st",      "--st-function", "--method-doc",
                                                     "--compile", "--object-viewer", "--depth", "--hit",
                                                     "--statemachines", "--translate", "--sequences",
                                                     "--activities", "--model-xml",
                                                     "--debug-surfaces", "--diagrams", "--active"};
    return std::find(std::begin(withValue), std::end(withValue), option) != std::end(withValue);
}

// Prints the C text of the statement-language code in `file` after the lines that the translation
// reports; false when the file could not be read or its code did not translate.
bool printStatementTranslation(const std::filesystem::path& file, int16_t indentLevel, bool braces) {
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    // On Linux a directory can be opened for reading and fails only at the first read, which would
    // pass for an empty text. The error_code form of is_directory() does not throw when the path
    // cannot be looked at.
    if (!in || std::filesystem::is_directory(file, error)) {
        std::cerr << "lumeno-dump: \"" << file.string() << "\" could not be read\n";
        return false;
    }
    // The stream is binary and istreambuf_iterator skips no blanks, so the translator gets the
    // file's bytes as they are, line ends included.
    const std::string code{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The handler counts the errors of the whole run, so the result compares the count with the
    // one taken here. With 3 errors before and 4 after the translation has failed; 3 and 3 is a
    // success, whatever the import reported earlier.
    const int errorsBefore = errHandler().getErrorCount();
    const std::string c = translateStatements(code, "ST", indentLevel, braces, errHandler());
    // Written by length and with no line end added, so the output is the translated text byte for
    // byte. An empty text writes nothing.
    std::cout.write(c.data(), static_cast<std::streamsize>(c.size()));
    std::cout.flush();
    return errHandler().getErrorCount() == errorsBefore;
}

// Narrow texts of the model are Windows-1252; the terminal reads UTF-8.
std::string shown(std::string_view text) {
    return platform::windows1252ToUtf8(text);
}

void printSettings(const SystemSettings& s) {
    for (const auto& [name, value] : settingsView(s)) {
        std::cout << name << '=' << value << '\n';
    }
}

void printSummary(const std::filesystem::path& project, const ImportXml& importer, const SystemSettings& s) {
    std::cout << "project:  " << project.string() << '\n';
    std::cout << "title:    " << shown(s.title) << '\n';
    std::cout << "version:  " << shown(s.versionText) << '\n';
    std::string read;
    std::string passedOver;
    // Splits the importer's section visits by their flag into two lists separated by blanks, each
    // in the order of the visits. A tag that was visited twice is listed twice. The "-" below
    // stands for an empty list, so that the label is not left without a value.
    for (const auto& visit : importer.sectionVisits()) {
        std::string& list = visit.read ? read : passedOver;
        list += (list.empty() ? "" : " ") + visit.tag;
    }
    std::cout << "read:     " << (read.empty() ? "-" : read) << '\n';
    std::cout << "not yet:  " << (passedOver.empty() ? "-" : passedOver) << '\n';
    std::cout << "defines:  " << defineList().size() << '\n';
    std::cout << "rates:    acquisition " << s.acquisitionRate << " ms, store " << s.storeRate << " ms, display "
              << s.displayRate << " ms\n";
}

// The overload for the model's UTF-16 texts. The argument's type picks between this conversion and
// the one from Windows-1252, so the print lines can call shown() for names and texts of either
// kind. Both give UTF-8.
std::string shown(std::u16string_view text) {
    return platform::utf16ToUtf8(text);
}

// The shortest text that reads back as the same number.
std::string number(double value) {
    // The longest text that to_chars gives a double in this form has 24 characters, as in
    // -2.2250738585072014e-308, so 32 are enough and the error code needs no test. No terminating
    // zero is written; the end comes from result.ptr. 0.1 prints as 0.1, not as
    // 0.10000000000000001.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Tries the template classes in turn by dynamic_cast and prints the fields of the first that fits;
// a template of another class gets the bare word "Device". The id in front and FTYPE at the end
// are printed in all cases, so the line keeps its frame whatever the class.
void printDevice(const Device& device) {
    std::cout << shown(device.getId());
    if (const auto* d = dynamic_cast<const DNum*>(&device)) {
        std::cout << " DNum Digits=" << d->digits << " Dez=" << d->dez << " Unit=" << shown(d->unit)
                  << " Low=" << number(d->low) << " High=" << number(d->high) << " Alarm1=" << number(d->alarm1Low)
                  << ',' << number(d->alarm1High) << " Alarm2=" << number(d->alarm2Low) << ',' << number(d->alarm2High)
                  << " Default=" << number(d->defaultValue) << " Step=" << number(d->step);
    } else if (const auto* d = dynamic_cast<const DBin*>(&device)) {
        std::cout << " DBin NumSel=" << d->getNumSel() << " Default=" << shown(d->defaultText);
    } else if (const auto* d = dynamic_cast<const DStr*>(&device)) {
        std::cout << " DStr MaxChar=" << d->maxChar << " Default=" << shown(d->defaultText);
    } else if (const auto* d = dynamic_cast<const TimeDateDevice*>(&device)) {
        // Time and date templates share a base class and the fields shown here, so one cast serves
        // both and the type number tells them apart: 4 prints as DTim, another number as DDat.
        std::cout << (d->getType() == 4 ? " DTim" : " DDat") << " Type=" << d->type
                  << " Default=" << shown(d->defaultText);
    } else {
        std::cout << " Device";
    }
    std::cout << " FTYPE=" << device.getForcedType() << '\n';
    // A second cast, because the selection entries stand on lines of their own and can follow only
    // when the head line has ended with FTYPE. An entry prints as its number, then its text,
    // description and define with "|" between them. A template without entries has the head line
    // alone.
    if (const auto* d = dynamic_cast<const DBin*>(&device)) {
        for (std::size_t n = 0; n < d->entryCount(); ++n) {
            const auto entry = static_cast<int16_t>(n);
            std::cout << "  " << n << ' ' << shown(d->getSelTxt(entry)) << '|' << shown(d->getDescTxt(entry)) << '|'
                      << shown(d->getDefine(entry)) << '\n';
        }
    }
}

void printDevices() {
    for (const Device* device = deviceList(); device; device = device->getNext()) {
        printDevice(*device);
    }
}

void printDevDef() {
    std::string bytes;
    // The head is asked once and writes into one string; without a template nothing is printed.
    // The bytes go out unconverted, unlike the names and texts in the view of the data types,
    // which pass through shown().
    if (Device* head = deviceList()) {
        head->writeDefines(&bytes);
    }
    std::cout << bytes;
}

// One line per group, then one per profile with the group it found ("-" for none), by name.
void printEnergyProfiles(const ModelRoots& roots) {
    for (const auto& [name, group] : roots.energyGroups) {
        std::cout << "EGROUP " << shown(name) << '\n';
    }
    for (const auto& [name, profile] : roots.energyProfiles) {
        const std::string group = profile.getEGroupRef() ? shown(profile.getEGroupName()) : "-";
        std::cout << "EPROFILE " << shown(name) << " group=" << group << '\n';
    }
}

// The energy elements of every definition in list order, then the types that the totals copied.
void printEnergyElements() {
    for (const ModulDef* definition = modulDefList(); definition; definition = definition->getNext()) {
        // The elements hang on an owning chain; the loop borrows each successor with get() and
        // takes nothing over.
        for (const ElementDef* e = definition->getFirstElementDef(); e; e = e->next.get()) {
            if (e->getEnergyKind() == 0) {
                continue;
            }
            // int{} makes the kind print as a number even if its type is as small as a character,
            // which the stream would print as a letter. The braces also refuse a conversion that
            // could lose bits.
            std::cout << shown(definition->getName()) << '\t' << shown(e->name) << "\tkind=" << int{e->getEnergyKind()}
                      << "\tgroup=" << shown(e->getEnergyGroup()) << "\tID=" << shown(e->deviceName)
                      << "\tas=" << shown(e->assignString) << '\n';
        }
    }
    for (const Device* device = deviceList(); device; device = device->getNext()) {
        const auto* numeric = dynamic_cast<const DNum*>(device);
        // Both conditions must hold: the type is numeric, and its id starts with the prefix. The
        // rest of the id is free, so "Energy_Overall_1" would be listed, while a text type of the
        // same name would not.
        if (numeric && device->getId().starts_with("Energy_Overall_")) {
            std::cout << "TYPE\t" << shown(device->getId()) << "\tunit=" << platform::utf16ToUtf8(numeric->unit) << '\n';
        }
    }
}

// After the import's steps: what was pruned is gone, and the counts are the tree's.
// One line per assign type: what the factory makes of it and how that kind answers.
void printAssignKinds() {
    // Type -105 lies outside the run of numbers and is put in front by hand; with 0 to 32 that
    // makes 34 rows.
    std::vector<int16_t> types{-105};
    for (int16_t type = 0; type <= 32; ++type) {
        types.push_back(type);
    }
    for (const int16_t type : types) {
        // The texts are empty and the pointers null, because a row shows what the kind itself
        // answers and not what an element of the model gives it. The number asked for and the
        // number that the object reports are printed side by side, so a type for which the factory
        // makes another kind shows. The object lives for one pass of the loop.
        const std::unique_ptr<Assign> a = ElementDef::createAssign(type, "", "", "", nullptr, nullptr);
        const char* kind = a->getKindName();
        std::cout << type << '\t' << a->getType() << '\t' << a->isRealAssign() << '\t' << a->getMemKeyword() << '\t'
                  << (kind ? kind : "-") << '\t' << a->getOriginExpr() << '\t' << a->getNamePrefix() << '\t'
                  << a->getClassText() << '\n';
    }
}

// Reads definitions and not instances, so it needs no module tree. Sub-module entries, elements
// and surfaces print as indented lines under their definition, group after group, each group in
// the order of its chain.
void printDefinitions() {
    for (const ModulDef* def = modulDefList(); def; def = def->getNext()) {
        std::cout << "MODUL " << shown(def->getName()) << " instances=" << def->getInstanceCount()
                  << " single=" << static_cast<int>(def->getSingleInstance()) << '\n';
        for (const SubModulDef* e = def->getFirstSubModul(); e; e = e->getNext()) {
            std::cout << "  SUBMODUL " << shown(e->getName()) << " def=" << shown(e->getId())
                      << " size=" << e->getArraySize() << " index=" << e->getInstanceIndex()
                      << " smType=" << e->getSmType() << '\n';
        }
        // The module factory derives size and sign when it builds elements; the view does it first.
        for (ElementDef* e = def->getFirstElementDef(); e; e = e->next.get()) {
            e->deriveSizeAndSign();
            const std::string cType = e->getCType();
            std::cout << "  ELEMENT " << shown(e->name) << " type=" << shown(e->deviceName)
                      << " assign=" << e->assignType << " bytes=" << e->getByteSize() << " signed=" << e->isSigned()
                      << " ctype=" << (cType.empty() ? "-" : cType) << '\n';
        }
        for (const Surface* s = def->getFirstSurface(); s; s = s->getNext()) {
            std::cout << "  SURFACE " << s->getTypeName() << ' ' << shown(s->getName()) << '\n';
        }
    }
}

// The elements are built as the module factory builds them, one at a time, and dropped again.
void printNumericElements() {
    for (const ModulDef* def = modulDefList(); def; def = def->getNext()) {
        for (ElementDef* e = def->getFirstElementDef(); e; e = e->next.get()) {
            auto* device = dynamic_cast<DNum*>(e->getDevice());
            // The cast gives null for an element without a template as well as for a template that
            // is not numeric; neither has a line in this view.
            if (!device) {
                continue;
            }
            e->deriveSizeAndSign();
            // The size and sign are derived just above, before the element is made from the
            // definition. The element stands on the stack and is handed its Assign by unique_ptr,
            // so nothing has to be freed by hand and nothing is left over for the next pass.
            ENum element(device, e, std::make_unique<Assign>(e->assignType));
            // The standard value goes in first, since the value text below is read from the
            // element and would otherwise show what the constructor left there.
            element.setStdVal();
            const std::u16string value = element.getValueText(1);
            const std::string range = element.getRangeText(1);
            const int16_t divisions = element.fitScaleSteps();
            std::cout << shown(def->getName()) << '.' << shown(e->name) << '\t' << shown(value) << '\t' << shown(range)
                      << '\t' << divisions << '\t' << number(element.getTypeLimit()) << '\n';
        }
    }
}

// The class, the element as built, and the initialiser of its standard value.
struct BuiltElement {
    // Points at a string literal, so it needs neither an owner nor a copy.
    const char* kind = nullptr;
    // Owned here: the element is freed with the struct, so its value texts have to be read before
    // the caller lets go of it.
    std::unique_ptr<Element> element;
    std::u16string initializer;
};

// A time or date element and the initialiser of its standard value.
template <typename Kind, typename Type> BuiltElement buildTimeDate(const char* kind, Type* type, ElementDef& def) {
    // Kind is the element's class and Type its data type, ETim with DTim or EDat with DDat. The
    // steps are the same for both: make the element from the definition, set its standard value,
    // read its SV text and turn that into the initialiser. The order counts, since each step works
    // on the result of the one before.
    auto element = std::make_unique<Kind>(type, &def, std::make_unique<Assign>(def.assignType));
    element->setStdVal();
    std::u16string text = element->getSvText();
    // lastText and last start empty and at zero for each element, so that no initialiser depends
    // on the element built before it.
    std::string lastText;
    int32_t last = 0;
    element->buildStdValueInit(text, lastText, last);
    return {kind, std::move(element), std::move(text)};
}

// Tries binary, string, time and date templates one after the other and builds the element class
// that goes with the first fit. A numeric template, a missing one and a template of another class
// all end in nullopt, and the caller passes over the element without a line.
std::optional<BuiltElement> buildValueElement(ElementDef& def) {
    Device* device = def.getDevice();
    if (auto* type = dynamic_cast<DBin*>(device)) {
        auto element = std::make_unique<EBin>(type, &def, std::make_unique<Assign>(def.assignType));
        element->setStdVal();
        std::u16string text = element->getSvText();
        // A fresh start value per element, as for the times and dates above: the initialiser of
        // one element carries nothing over to the next.
        uint32_t last = 0;
        element->buildArrayInitializer(text, last);
        return BuiltElement{"EBin", std::move(element), std::move(text)};
    }
    if (auto* type = dynamic_cast<DStr*>(device)) {
        // Its standard value leaves the initialiser in SV.
        auto element = std::make_unique<EStr>(type, &def, std::make_unique<Assign>(def.assignType));
        element->setStdVal();
        std::u16string text = element->getSvText();
        return BuiltElement{"EStr", std::move(element), std::move(text)};
    }
    if (auto* type = dynamic_cast<DTim*>(device)) {
        return buildTimeDate<ETim>("ETim", type, def);
    }
    if (auto* type = dynamic_cast<DDat*>(device)) {
        return buildTimeDate<EDat>("EDat", type, def);
    }
    return std::nullopt;
}

// The elements are built as the module factory builds them, one at a time, and dropped again.
void printValueElements() {
    for (const ModulDef* def = modulDefList(); def; def = def->getNext()) {
        for (ElementDef* e = def->getFirstElementDef(); e; e = e->next.get()) {
            // Done for each definition, also for those that build nothing below. The element is
            // made inside buildValueElement(), and the size and sign have to be in the definition
            // by then.
            e->deriveSizeAndSign();
            std::optional<BuiltElement> built = buildValueElement(*e);
            if (!built) {
                continue;
            }
            std::cout << shown(def->getName()) << '.' << shown(e->name) << '\t' << built->kind << '\t'
                      << shown(built->element->getValueText(0)) << '\t' << shown(built->element->getStdValueText())
                      << '\t' << shown(built->initializer) << '\n';
        }
    }
}

// A position, size or colour that the model did not set.
std::string surfaceNumber(int32_t value, bool colour) {
    // The marker is tested before the number is formatted, so that it does not pass for a position
    // or a colour. A value of 255 then gives "255" as a size and "0x0000FF" as a colour, padded
    // with zeros to six hexadecimal digits.
    if (value == Surface::notSet) {
        return "unset";
    }
    return colour ? platform::formatC("0x%06X", static_cast<unsigned>(value)) : std::to_string(value);
}

void printSurfaceDefinitions() {
    for (const ModulDef* def = modulDefList(); def; def = def->getNext()) {
        for (const Surface* s = def->getFirstSurface(); s; s = s->getNext()) {
            int objects = 0;
            for (const VisObj* object = s->getFirstVisObj(); object; object = object->getNext()) {
                ++objects;
            }
            // The three flags stand side by side with no separator, in the order topmost,
            // sizeable, autoopen. A surface that is topmost and opens by itself but cannot be
            // sized prints as 101.
            std::cout << shown(def->getName()) << '\t' << s->getTypeName() << '\t' << shown(s->getName()) << '\t'
                      << surfaceNumber(s->posX, false) << '\t' << surfaceNumber(s->posY, false) << '\t'
                      << surfaceNumber(s->sizeX, false) << '\t' << surfaceNumber(s->sizeY, false) << '\t'
                      << surfaceNumber(s->backgroundColour, true) << '\t' << surfaceNumber(s->foregroundColour, true)
                      << '\t' << shown(s->getTypText()) << '\t' << (s->topmost ? 1 : 0) << (s->sizeable ? 1 : 0)
                      << (s->autoOpen ? 1 : 0) << '\t' << objects << '\n';
        }
    }
}

void printTree(Modul& modul) {
    // Counts the module's own elements. Those of its children are counted on the children's lines,
    // which follow because the line is printed before the recursion.
    int elements = 0;
    for (const Element* e = modul.getFirstElement(); e; e = e->getNext()) {
        ++elements;
    }
    const ModulDef* def = modul.getDefinition();
    // The full name is asked for in two forms, 5 for the first column and 4 for the last. Form 5
    // is the one that a --render reference is compared with, so the first column can be copied
    // into it. A module without a definition keeps its line and shows "-" in its place.
    std::cout << shown(modul.getFullNameNarrow(5)) << '\t' << (def ? shown(def->getName()) : "-") << '\t'
              << shown(modul.getCName()) << '\t' << modul.arraySize << '\t' << modul.instanceIndex << '\t'
              << modul.smType << '\t' << elements << '\t' << shown(modul.getFullNameNarrow(4)) << '\n';
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        printTree(*child);
    }
}

void printElements(Modul& modul) {
    for (const Element* e = modul.getFirstElement(); e; e = e->getNext()) {
        // An element without an assign prints 0 as its protocol mask, an empty assign string and
        // the offset 0, so the line keeps its seven columns. The assign type comes from the
        // element itself and does not depend on this pointer.
        const Assign* assign = e->getAssign();
        std::cout << shown(modul.getFullNameNarrow(5)) << '.' << shown(e->getName())
                  << "\tassign=" << e->getAssignType() << "\tdesc=" << shown(e->getRawDesc())
                  << "\tstd=" << platform::formatC("%g", const_cast<Element*>(e)->getStdValue())
                  << "\tprot=" << (assign ? assign->getProtocolMask() : 0)
                  << "\tas=" << (assign ? shown(assign->getAssignString()) : "")
                  << "\toffset=" << (assign ? assign->getDataOffset() : 0) << '\n';
    }
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        printElements(*child);
    }
}

void printTargets() {
    // The list comes from the target passes of the controller export's import. That is why main
    // counts this view among the controller views and chooses the mode of the import by them.
    for (Modul* target : runModel().targetList->modules()) {
        std::string entries;
        for (const std::string& entry : target->ptlEntries) {
            // Joined by commas within one column: the entries A and B print as "A,B". A target
            // without entries ends its line with an empty column.
            entries += (entries.empty() ? "" : ",") + shown(entry);
        }
        std::cout << shown(target->getFullNameNarrow(5)) << '\t' << shown(target->ctrId) << '\t'
                  << shown(target->secondCtrId) << '\t' << shown(target->ownCtrId) << '\t' << entries << '\n';
    }
}

void printTexts(const LanguageTexts& texts) {
    for (const LanguageTexts::Section* section = texts.head(); section; section = section->next()) {
        std::cout << "section " << shown(section->name()) << '\n';
        for (const auto& [key, entry] : section->texts()) {
            // One line per key: the key and " =", then for each translation a blank, the
            // language's number, a colon and the text, as in "Start = 0:Start 1:Go". A key without
            // translations ends after the "=".
            std::cout << shown(key) << " =";
            for (const LanguageTexts::Translation& translation : entry.translations) {
                std::cout << ' ' << translation.language << ':' << shown(translation.text);
            }
            std::cout << '\n';
        }
    }
}

// The keys of the store, oldest section first, as the model's texts reach the tables.
std::vector<std::u16string> storeKeys(const LanguageTexts& texts) {
    std::vector<const LanguageTexts::Section*> sections;
    for (const LanguageTexts::Section* section = texts.head(); section; section = section->next()) {
        // Each section goes in at the front, which turns the chain round: a chain that runs C, B,
        // A becomes A, B, C. The keys are then copied section by section, and a key that stands in
        // two sections comes twice.
        sections.insert(sections.begin(), section);
    }
    std::vector<std::u16string> keys;
    for (const LanguageTexts::Section* section : sections) {
        for (const auto& entry : section->texts()) {
            keys.push_back(entry.first);
        }
    }
    return keys;
}

bool writeTextTables(const LanguageTexts& texts, const std::filesystem::path& folder) {
    const SystemSettings& s = systemSettings();
    // The tables take their form from the settings of the imported project: alignment, width of an
    // offset, character encoding, byte order and paging. The high byte goes first for byte order 2
    // alone, and pages are used for a sotOption other than 0.
    TextTableFormat format;
    format.alignment = s.binaryAlignment;
    format.offsetWidth = s.pointerSize;
    format.encoding = s.unicode;
    format.highByteFirst = s.byteOrder == 2;
    format.pages = s.sotOption != 0;
    std::vector<int16_t> languages;
    // nextCtrLanguage() hands out one language per call and -10 when there is none left, so the
    // call stands both at the start of the loop and in its step. The languages are collected once
    // and serve both passes below.
    for (int16_t language = languageSettings()->nextCtrLanguage(); language != -10;
         language = languageSettings()->nextCtrLanguage()) {
        languages.push_back(language);
    }
    const std::vector<std::u16string> keys = storeKeys(texts);
    // Two passes over the same keys: first the controller's texts for ctr.txt, then the
    // documentation's for doku.txt. A pass builds its own chain of tables, which is freed at its
    // end. The first failure ends the function, so doku.txt is not begun when ctr.txt could not be
    // written.
    for (const bool documentation : {false, true}) {
        std::unique_ptr<TargetTextTable> head = TargetTextTable::makeChain(languages, format, documentation, {});
        if (!head) {
            return false;
        }
        for (const std::u16string& key : keys) {
            // Given to the head alone, once per key. The listing after the file is written starts
            // from the same head and follows the chain, one line per table.
            head->addText(key, nullptr, 0);
        }
        if (!writeTextTableFile(folder / (documentation ? "doku.txt" : "ctr.txt"), *head)) {
            return false;
        }
        for (const TargetTextTable* table = head.get(); table; table = table->getNext()) {
            std::cout << (documentation ? "doc " : "ctr ") << table->getLanguage() << ' ' << table->getCount() << ' '
                      << table->getLength() << '\n';
        }
    }
    return true;
}

void printFound(Modul& root, std::string_view reference) {
    Modul* owner = nullptr;
    // The search hands back the element and, through its second argument, the module that owns it.
    // Either can come back unset, so both are looked at before a name is printed.
    const Element* element = root.findElementRefAtRuntime(reference, &owner);
    // A search of the whole tree ("~Name") leaves the owner unset on purpose: the view names the
    // module that holds the element found.
    if (element && !owner) {
        owner = root.findElementOwner(element);
    }
    if (!element || !owner) {
        std::cout << "none\n";
        return;
    }
    std::cout << shown(owner->getFullNameNarrow(5)) << '.' << shown(element->getName()) << '\n';
}

// Each number has a blank in front, the first one included, because the callers print the list
// straight after a colon. Types 3 and 12 give " 3 12"; an empty chain gives an empty text, and the
// colon is then the last character of the line.
std::string typeNumbers(const VisObj* first) {
    std::string numbers;
    for (const VisObj* object = first; object; object = object->getNext()) {
        numbers += ' ' + std::to_string(object->getType());
    }
    return numbers;
}

void printPictures() {
    // The run model keeps pointers to the two pictures that are to be left out, so the test below
    // compares addresses and not names. A picture definition of the model that had the same name
    // as one of them would still be printed.
    const RunModel& model = runModel();
    for (const VisPict* picture = visPictures().head(); picture; picture = picture->getNextPict()) {
        // The icons of state machines and activity charts that the tree build adds are no definitions.
        if (picture == model.internalStateMachinePict || picture == model.internalActivityChartPict) {
            continue;
        }
        std::cout << shown(picture->getName()) << " (" << picture->getPosition().x << ", " << picture->getPosition().y
                  << "):" << typeNumbers(picture->getChain()) << '\n';
    }
}

void printVisDefs() {
    for (VisDef* def = visDefList().head(); def; def = def->next) {
        // The kind belongs to the displays of elements. For a definition of another class the cast
        // gives null and the column shows "-"; name and user type are printed either way.
        auto* elementDef = dynamic_cast<VisElemDef*>(def);
        std::cout << shown(def->name) << '\t' << (elementDef ? std::to_string(elementDef->getKind()) : "-") << '\t'
                  << def->userType << '\n';
    }
}

void printFields(Modul& modul) {
    for (const Surface* s = modul.getFirstSurface(); s; s = s->getNext()) {
        for (const VisObj* object = s->getFirstVisObj(); object; object = object->getNext()) {
            const auto* field = dynamic_cast<const VisElem*>(object);
            if (!field) {
                continue;
            }
            // Null for a field that has found no element. Its name and display definition are
            // printed all the same, so a field that did not bind can be told by the "-" in the
            // last column.
            const Element* element = field->getElement();
            std::cout << shown(modul.getFullNameNarrow(5)) << '/' << shown(s->getName()) << '\t'
                      << shown(field->getNameText()) << '\t' << shown(field->getDefinitionName()) << '\t'
                      << (element ? shown(element->getName()) : "-") << '\n';
        }
    }
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        printFields(*child);
    }
}

// Differs from typeNumbers() in two points: the blanks stand between the numbers and not in front
// of them, and an empty chain gives "-". Types 5 and 7 give "5 7". A null pointer counts as an
// empty chain, which the caller relies on for touch keys.
std::string actionCodes(const Action* first) {
    std::string codes;
    for (const Action* action = first; action; action = action->getNext()) {
        codes += (codes.empty() ? "" : " ") + std::to_string(action->getType());
    }
    return codes.empty() ? "-" : codes;
}

void printActionObjects(Modul& modul) {
    for (const Surface* s = modul.getFirstSurface(); s; s = s->getNext()) {
        for (const VisObj* object = s->getFirstVisObj(); object; object = object->getNext()) {
            // The casts answer different questions. The list and the touch key decide whether an
            // object is printed at all; the icon only adds a key and a keyword. An object that is
            // neither a list nor a touch key is passed over.
            const auto* list = dynamic_cast<const VisActionList*>(object);
            const auto* icon = dynamic_cast<const VisActionIcon*>(object);
            const auto* touchKey = dynamic_cast<const VisTouchKey*>(object);
            if (!list && !touchKey) {
                continue;
            }
            // An icon's key goes before a touch key's, and an object that is neither prints 0. A
            // touch key that is not a list as well has no action chain to show and gets "-" in the
            // last column.
            const int32_t key = icon ? icon->key : touchKey ? touchKey->key : 0;
            std::cout << shown(modul.getFullNameNarrow(5)) << '/' << shown(s->getName()) << '\t' << object->getType()
                      << '\t' << (icon && !icon->keyword.empty() ? icon->keyword : "-") << '\t' << key << '\t'
                      << actionCodes(list ? list->actions.get() : nullptr) << '\n';
        }
    }
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        printActionObjects(*child);
    }
}

void printGlobalActionKeys() {
    for (const AKeyGlobal* entry = actionKeyList().first.get(); entry; entry = entry->next.get()) {
        // Each of the three pointers is tested on its own and has its own "-", so the line keeps
        // its columns when one is missing. The entries hang on one list for the whole run and not
        // on the module tree, so main prints them once, after the walk over the modules.
        std::cout << "global\t" << (entry->modulDef ? shown(entry->modulDef->getName()) : "-") << '/'
                  << (entry->surface ? shown(entry->surface->getName()) : "-") << '\t'
                  << (entry->actionObject ? std::to_string(entry->actionObject->getType()) : "-") << '\t' << entry->flag
                  << '\n';
    }
}

bool printSignalFunctions(std::string_view name) {
    ModulDef* def = findModulDef(std::string(name));
    if (!def) {
        std::cerr << "lumeno-dump: no module definition \"" << name << "\"\n";
        return false;
    }
    // The functions that the build of the module tree made from the signal surfaces, as the
    // compilation writes them.
    for (FunctionList* group = def->getFirstFunctionList(); group; group = group->getNext()) {
        for (Function* function = group->getFirstFunction(); function; function = function->getNext()) {
            if (function->getKind() != Function::signalFunction) {
                continue;
            }
            // A copy, so that dropping the carriage returns changes what is printed and leaves the
            // function as the build made it. "a\r\nb" prints as "a\nb".
            std::string code = function->getCode();
            code.erase(std::remove(code.begin(), code.end(), '\r'), code.end());
            std::cout << function->ret << ' ' << function->name << function->args << '\n' << code << '\n';
        }
    }
    // Also true when the definition has no signal function: the view then prints nothing. Only a
    // name that no definition has counts as a failure.
    return true;
}

void printSurfaces() {
    for (const ModulDef* def = modulDefList(); def; def = def->getNext()) {
        for (const Surface* s = def->getFirstSurface(); s; s = s->getNext()) {
            // An icon surface "0" of the definition Tank with objects of types 3 and 12 prints as
            // "Tank/ICON:0: 3 12". The keyword comes from the function that references are matched
            // with, so "ICON:0" can stand as it is behind the slash of a --render argument.
            std::cout << shown(def->getName()) << '/' << surfaceKindKeyword(s->getType()) << ':' << shown(s->getName())
                      << ':' << typeNumbers(s->getFirstVisObj()) << '\n';
        }
    }
}

// As a module's view draws its surface, with the view's origin at the upper left corner: the
// surface point (x, y) is the pixel (x, -y). The surface is the module instance's own copy, whose
// fields show that instance's elements.
bool renderSurface(Modul& root, std::string_view name, const std::filesystem::path& png, platform::Size size,
                   SetValues& values) {
    // The order of the steps below matters: the values go into the elements first, then the charts
    // are started, then the conditions are evaluated, and the drawing comes last. Conditions
    // evaluated earlier would still decide by the values that the import left.
    const std::optional<NamedSurface> named = findNamedSurface(root, name);
    if (!named) {
        return false;
    }
    Modul& modul = *named->modul;
    Surface* surface = named->surface;
    // Each --set and --held entry has to land somewhere, first in the fields of the surface, then
    // among the module's elements. One that lands nowhere ends the function before a bitmap is
    // made, so no picture is written with a value silently left out.
    for (const auto& [fieldName, text] : values.entries()) {
        bool found = false;
        for (VisObj* object = surface->getFirstVisObj(); object; object = object->getNext()) {
            auto* field = dynamic_cast<VisElem*>(object);
            if (field && field->getElement() && field->getNameText() == fieldName) {
                // The loop goes on after a hit, because several fields may show the same name and
                // the element of each is to get the value. A value that is refused ends the view
                // at once; main asks refusedAValue() afterwards to tell this from the other
                // failures.
                if (!values.apply(*field->getElement(), fieldName, text)) {
                    return false;
                }
                found = true;
            }
        }
        // An element that no field shows may still decide a condition; a debug view's pictures
        // follow the elements of the module it shows.
        Modul& owner = modul.isDebugView && modul.getOuter() ? *modul.getOuter() : modul;
        // Looked up only when no field matched, so a field of the surface goes before an element
        // of the same name in the module.
        if (Element* element = found ? nullptr : owner.findElementRef(fieldName)) {
            if (!values.apply(*element, fieldName, text)) {
                return false;
            }
            found = true;
        }
        if (!found) {
            std::cerr << "lumeno-dump: no field of surface \"" << name << "\" shows \"" << fieldName
                      << "\" and its module has no such element\n";
            return false;
        }
    }
    // Has the size given by --size, or 400x200. Creating it can fail, and the reason is then
    // printed in place of a picture.
    platform::BitmapResult image = platform::Bitmap::create(size.cx, size.cy);
    if (!image.ok()) {
        std::cerr << "lumeno-dump: " << image.error << '\n';
        return false;
    }
    ViewState view;
    // The same view serves the conditions, the diagram picture and the drawing, so all of them
    // work with this module instance and this surface.
    view.modul = &modul;
    view.surface = surface;
    // As a view that opens: the charts size themselves, then the conditions decide with the values
    // set which of the objects between them show.
    for (VisObj* object = surface->getFirstVisObj(); object; object = object->getNext()) {
        // The charts are started in a loop of their own and not together with the conditions. In
        // one pass, a condition could be decided while a chart further down the chain still had no
        // size.
        object->startChart();
    }
    if (VisObj* first = surface->getFirstVisObj()) {
        first->evalConditions(view);
    }
    {
        // A drawing context for this step alone: the block ends it before the bitmap is drawn on
        // again or handed to savePicture().
        platform::Dc dc(image.bitmap);
        const DrawContext ctx{view, dc};
        // A diagram picture fits itself into its first window and marks what the values name.
        if (auto* picture = dynamic_cast<DiagramPicture*>(surface->getFirstVisObj())) {
            picture->fitDiagram(nullptr);
            picture->update(ctx);
        }
    }
    // The module draws as into its view (unscrolled here), as the documentation's pictures do. A
    // signal surface's connections are drawn with y negated and so may lie above the view's origin
    // (or left of it): what a signal surface draws there moves the picture's corner so that it shows.
    if (surface->getType() == Surface::SIGNAL) {
        // The last argument is the visible part of the surface with y upwards, so its lower edge
        // is negative: a size of 400x200 gives the rectangle (0, 0, 400, -200).
        const WholeSurface whole =
            drawWholeSurface(modul, view, surface->getName(), surface->getType(), {0, 0, size.cx, -size.cy});
        // An error is not reported, because the plain drawing further down still yields a picture.
        if (whole.error.empty()) {
            // On each axis the corner is the smaller of the view's origin in the whole picture and
            // the edge of what was drawn. With whole.origin at (-30, 40) and drawn starting at
            // (10, 25) it is (min(30, 10), min(40, 25)), that is (10, 25), and a 400x200 picture
            // is cut from (10, 25) to (410, 225). When nothing was drawn, 0 stands in for the
            // edge.
            const platform::Point corner{std::min(-whole.origin.x, whole.drawn.isEmpty() ? 0 : whole.drawn.left),
                                         std::min(whole.origin.y, whole.drawn.isEmpty() ? 0 : whole.drawn.top)};
            // The cut keeps the size asked for. Moving the corner shows more at the left and the
            // top and gives up as much at the right and the bottom.
            copyPixels(whole.bitmap, {corner.x, corner.y, corner.x + size.cx, corner.y + size.cy}, image.bitmap);
            return savePicture(image.bitmap, png);
        }
        // Without room around a picture of the largest size it shows what lies inside the view.
    }
    {
        // Reached by the surfaces of other kinds than SIGNAL, and by a SIGNAL surface whose whole
        // picture could not be made. The block ends the context before the bitmap is saved.
        platform::Dc dc(image.bitmap);
        drawSurfacePicture(dc, modul, view, surface->getName(), surface->getType(), {0, 0});
    }
    return savePicture(image.bitmap, png);
}

std::string hexBytes(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // char may be signed. Without the cast a byte from 0x80 up would be negative, and its
        // upper half would index in front of the digit table. With the cast the byte 0xA5 splits
        // into 10 and 5 and prints as "a5"; a byte of 0x0A keeps its leading zero and prints as
        // "0a".
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

bool emitSurface(Modul& root, std::string_view name) {
    Surface* surface =
        root.getFirstSurface() ? root.getFirstSurface()->findByTypeAndName(Surface::SURFACE_CTR, name) : nullptr;
    // A surface without objects is refused as well, since the steps below start from its first
    // object and would have nothing to call.
    if (!surface || !surface->getFirstVisObj()) {
        std::cerr << "lumeno-dump: the root module has no controller surface \"" << name << "\" with objects\n";
        return false;
    }
    // As the controller export does before it writes: what the surface shows is used, and no
    // picture is written yet.
    surface->getFirstVisObj()->markUsed();
    if (VisPict* pictures = visPictures().head()) {
        pictures->resetBinDataOffset();
    }
    CodeWriter writer;
    // The pictures take the system display's form, as the system export hands it to the writer.
    if (const EmbDisplay* display = globalEmbDisplay()) {
        writer.setPictureDisplay(PictureDisplay{display->bh, display->bitsPerPixel});
    }
    writer.setCurrentModul(&root, root.virt != 0);
    writer.setModulPath("Root");
    // emitObjects() is what fills the writer. The module, its path and the pictures' form
    // therefore have to be set before it, and the C lines, blocks and pictures can be read only
    // after it. Its own result is kept and printed behind the C lines.
    const std::string first = emitObjects(writer, *surface->getFirstVisObj());
    std::cout << writer.visCode();
    std::cout << "first: " << first << '\n';
    const std::string& bytes = writer.ctrBinData().bytes();
    const int32_t alignment = writer.ctrBinData().alignment();
    for (const BinDataFile::Block& block : writer.ctrBinData().blocks()) {
        // A block's index counts in units of the alignment and not in bytes: index 6 at an
        // alignment of 4 starts at byte 24. Both factors are widened before the product is taken.
        const auto start = static_cast<std::size_t>(block.index) * static_cast<std::size_t>(alignment);
        // Works on a view of the bytes, so cutting out a block copies nothing. substr() shortens a
        // length that reaches past the end, but throws for a start that lies behind it.
        std::cout << "block " << block.index << ": " << hexBytes(std::string_view(bytes).substr(start, block.size))
                  << '\n';
    }
    // Unlike a block, a picture record gives its place in bytes already, so its offset is used
    // without the alignment.
    for (const CodeWriter::PictureRecord& picture : writer.pictures()) {
        std::cout << "picture " << picture.offset << ": "
                  << hexBytes(std::string_view(writer.pictureBytes()).substr(static_cast<std::size_t>(picture.offset),
                                                                             static_cast<std::size_t>(picture.size)))
                  << '\n';
    }
    return true;
}

// What a view printed reaches standard output only when no fatal error ended the run meanwhile:
// the error's message is out, and a value computed on after it (a 0 for an element that could not
// be found) must not pass for a result. The modelling tool's lines are not held back.
class ViewOutput {
public:
    // rdbuf() with an argument sets the new buffer and returns the old one, so a single call
    // redirects std::cout and keeps what has to be restored. held_ must exist by then: it is
    // declared before previous_, and members are initialised in the order of their declaration.
    ViewOutput() : previous_(std::cout.rdbuf(held_.rdbuf())) {}
    ~ViewOutput() {
        // The old buffer has to go back first; text written before that would land in held_ again.
        // The destructor also runs on the early returns of main, so what the earlier views printed
        // still comes out when a later one fails, unless a quit was requested.
        std::cout.rdbuf(previous_);
        if (!requestedQuitCode()) {
            std::cout << held_.str();
        }
    }
    // One object stands for one redirection. A second one made by copying would give the old
    // buffer back twice and print the held text again.
    ViewOutput(const ViewOutput&) = delete;
    ViewOutput& operator=(const ViewOutput&) = delete;

private:
    std::ostringstream held_;
    // Not owned: it is the buffer std::cout had before. It has to be back in place when held_ is
    // destroyed, or std::cout would go on writing into a buffer that is gone.
    std::streambuf* previous_;
};


} // namespace

// Works in phases: read the arguments, refuse combinations that do not go together, enter the
// project folder, then either hand over to the calls or import the model once and run the views
// asked for on it. The combinations are checked before the import, so a usage error does not start
// the library's run. The local objects that begin something end it again in reverse order of their
// declaration, whichever return is taken.
int main(int argc, char** argv) {
    // First thing: everything after it may log.
    const FundelRun fundel;
    // Stays empty without --project, which the check of the combinations refuses.
    std::filesystem::path project;
    // Plain switches are kept as flags, names to look up as optionals, so that an option which was
    // not given differs from one given with an empty text.
    bool settings = false;
    bool summary = false;
    bool devices = false;
    bool devDef = false;
    bool energy = false;
    bool defs = false;
    bool assigns = false;
    bool numeric = false;
    bool values = false;
    bool surfaceDefs = false;
    bool tree = false;
    bool readStructLst = false;
    bool elements = false;
    bool texts = false;
    std::optional<std::filesystem::path> textTables;
    bool targets = false;
    std::optional<std::string> find;
    std::optional<std::string> formula;
    bool pictures = false;
    bool surfaces = false;
    std::optional<std::string> render;
    std::optional<std::filesystem::path> png;
    // Handed to renderSurface() alone; the other views that draw do not ask for it.
    platform::Size size{400, 200};
    std::optional<std::string> emit;
    std::optional<std::filesystem::path> charts;
    // Takes the entries of both --set and --held as text. They can be checked against the elements
    // only in renderSurface(), since no element exists before the import.
    SetValues setValues;
    bool standardValues = false;
    bool deskLanguage = false;
    bool visdefs = false;
    bool fields = false;
    bool actionObjects = false;
    bool icons = false;
    std::optional<std::string> debugView;
    std::optional<std::string> debugSurfaces;
    std::optional<std::string> diagrams;
    std::vector<std::string> activeNodes;
    bool actionRecords = false;
    bool runActions = false;
    std::optional<std::string> signals;
    bool methods = false;
    bool taskFunctions = false;
    std::optional<std::string> methodDoc;
    std::optional<std::string> sequences;
    std::optional<std::string> activities;
    std::optional<std::string> stateMachines;
    bool calls = false;
    // Means something together with --calls alone and is refused without it.
    bool simulate = false;
    // Made absolute before the run enters the project folder.
    std::optional<std::filesystem::path> statementGroup;
    std::optional<std::filesystem::path> statementFunction;
    std::optional<std::filesystem::path> compile;
    std::optional<std::filesystem::path> modelXml;
    // --object-viewer's definition; its switches may stand before or after it.
    std::optional<std::string> objectViewer;
    ObjectViewerRequest viewerOptions;
    // Set by --class, --uses, --depth and --hit on whichever side of --object-viewer they stand.
    // It is looked at after the loop, when it is known which view they belong to.
    bool viewerOptionGiven = false;
    // Input first, output second; kept as a pair because the option is not accepted with one of
    // them alone.
    std::optional<std::pair<std::filesystem::path, std::filesystem::path>> translate;
    for (int i = 1; i < argc; ++i) {
        // A branch for an option with a value also tests that a further argument is there. If not,
        // the branch fails, the chain runs on, and takesValue() near its end leads to a message
        // about the value. An option given twice replaces its earlier value, except where values
        // are gathered, as for --active and --hit.
        const std::string_view arg = argv[i];
        if (arg == "--project" && i + 1 < argc) {
            project = argv[++i];
        } else if (arg == "--read-struct-lst") {
            readStructLst = true;
        } else if (arg == "--settings") {
            settings = true;
        } else if (arg == "--summary") {
            summary = true;
        } else if (arg == "--devices") {
            devices = true;
        } else if (arg == "--dev-def") {
            devDef = true;
        } else if (arg == "--energy") {
            energy = true;
        } else if (arg == "--defs") {
            defs = true;
        } else if (arg == "--assigns") {
            assigns = true;
        } else if (arg == "--numeric") {
            numeric = true;
        } else if (arg == "--values") {
            values = true;
        } else if (arg == "--surface-defs") {
            surfaceDefs = true;
        } else if (arg == "--tree") {
            tree = true;
        } else if (arg == "--elements") {
            elements = true;
        } else if (arg == "--texts") {
            texts = true;
        } else if (arg == "--text-tables" && i + 1 < argc) {
            textTables = argv[++i];
        } else if (arg == "--targets") {
            targets = true;
        } else if (arg == "--find" && i + 1 < argc) {
            find = argv[++i];
        } else if (arg == "--formula" && i + 1 < argc) {
            formula = argv[++i];
        } else if (arg == "--pictures") {
            pictures = true;
        } else if (arg == "--surfaces") {
            surfaces = true;
        } else if (arg == "--render" && i + 1 < argc) {
            render = argv[++i];
        } else if (arg == "--desk-language") {
            deskLanguage = true;
        } else if (arg == "--standard-values") {
            standardValues = true;
        } else if (arg == "--png" && i + 1 < argc) {
            // Serves three views: --render and --object-viewer take it as a file, --diagrams as a
            // folder. Which of them it goes with is settled after the loop.
            png = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            // This option reports its own refusal, together with the rule for a size, and does not
            // fall through to the general message. The index has already moved, so argv[i] in the
            // message is the refused text.
            const std::optional<platform::Size> given = parseSizeArgument(argv[++i]);
            if (!given) {
                std::cerr << "lumeno-dump: --size " << argv[i] << ": " << sizeArgumentRule() << '\n';
                return 2;
            }
            size = *given;
        } else if (arg == "--held" && i + 1 < argc && setValues.add(argv[i + 1], true)) {
            // The condition has already stored the pair, with true marking it as a held value;
            // add() says whether it took the text. Only then does the index move on. A refused
            // pair leaves it at the option, and the chain goes on to the message about a bad
            // value. The --set branch works in the same way.
            ++i;
        } else if (arg == "--set" && i + 1 < argc && setValues.add(argv[i + 1])) {
            ++i;
        } else if (arg == "--charts" && i + 1 < argc) {
            charts = argv[++i];
        } else if (arg == "--emit" && i + 1 < argc) {
            emit = argv[++i];
        } else if (arg == "--visdefs") {
            visdefs = true;
        } else if (arg == "--fields") {
            fields = true;
        } else if (arg == "--action-objects") {
            actionObjects = true;
        } else if (arg == "--icons") {
            icons = true;
        } else if (arg == "--debug-view" && i + 1 < argc) {
            debugView = argv[++i];
        } else if (arg == "--debug-surfaces" && i + 1 < argc) {
            debugSurfaces = argv[++i];
        } else if (arg == "--diagrams" && i + 1 < argc) {
            diagrams = argv[++i];
        } else if (arg == "--active" && i + 1 < argc) {
            // Split at the commas: "A,B" gives A and B, and "A,,B" gives an empty name between
            // them. A second --active adds its names to those of the first.
            std::istringstream names{std::string(argv[++i])};
            for (std::string name; std::getline(names, name, ',');) {
                activeNodes.push_back(name);
            }
        } else if (arg == "--action-records") {
            actionRecords = true;
        } else if (arg == "--run-actions") {
            runActions = true;
        } else if (arg == "--signals" && i + 1 < argc) {
            signals = argv[++i];
        } else if (arg == "--methods") {
            methods = true;
        } else if (arg == "--task-functions") {
            taskFunctions = true;
        } else if (arg == "--method-doc" && i + 1 < argc) {
            methodDoc = argv[++i];
        } else if (arg == "--statemachines" && i + 1 < argc) {
            stateMachines = argv[++i];
        } else if (arg == "--st" && i + 1 < argc) {
            statementGroup = std::filesystem::absolute(argv[++i]);
        } else if (arg == "--st-function" && i + 1 < argc) {
            statementFunction = std::filesystem::absolute(argv[++i]);
        } else if (arg == "--sequences" && i + 1 < argc) {
            sequences = argv[++i];
        } else if (arg == "--activities" && i + 1 < argc) {
            activities = argv[++i];
        } else if (arg == "--compile" && i + 1 < argc) {
            compile = argv[++i];
        } else if (arg == "--model-xml" && i + 1 < argc) {
            modelXml = argv[++i];
        } else if (arg == "--object-viewer" && i + 1 < argc) {
            objectViewer = argv[++i];
        } else if (arg == "--class") {
            viewerOptions.classDiagram = viewerOptionGiven = true;
        } else if (arg == "--uses") {
            viewerOptions.uses = viewerOptionGiven = true;
        } else if (arg == "--depth" && i + 1 < argc && parseDepthArgument(argv[i + 1])) {
            // The condition has parsed the same text, so the optional is known to hold a value
            // here. A text that does not parse fails the condition, and the index still stands at
            // the option when the chain reaches the message about a bad value.
            viewerOptions.depth = *parseDepthArgument(argv[++i]);
            viewerOptionGiven = true;
        } else if (arg == "--hit" && i + 1 < argc && parseHitArgument(argv[i + 1])) {
            // Gathered in the order given, since --object-viewer takes several. That --diagrams
            // takes at most one is checked after the loop.
            viewerOptions.hits.push_back(*parseHitArgument(argv[++i]));
            viewerOptionGiven = true;
        } else if (arg == "--translate" && i + 2 < argc) {
            // Both paths are taken at once, hence the test for two further arguments and the step
            // by 2. With one path alone the branch fails, and the option is reported as one with a
            // bad value.
            translate.emplace(std::filesystem::absolute(argv[i + 1]), std::filesystem::absolute(argv[i + 2]));
            i += 2;
        } else if (arg == "--calls") {
            calls = true;
        } else if (arg == "--sim") {
            simulate = true;
        } else if (isHelpOption(arg)) {
            // Ends the tool before a project is entered, so it needs no --project. The arguments
            // in front of it have been read by then, and an error among them is reported first.
            usage(std::cout);
            return 0;
        } else if (takesValue(arg)) {
            // Hands over the argument that follows the option, or null when the command line ends
            // there, so that a refused value can be told from a missing one.
            badOptionValue("lumeno-dump", arg, i + 1 < argc ? argv[i + 1] : nullptr);
            usage(std::cerr);
            return 2;
        } else {
            return unknownOption("lumeno-dump", arg);
        }
    }
    // The picture goes with either --render or --object-viewer.
    // --diagrams draws into the folder --png names and takes one --hit of its own.
    const bool diagramsAlone = !objectViewer && !render && png && !viewerOptions.classDiagram && !viewerOptions.uses &&
                               viewerOptions.hits.size() <= 1;
    // Two sets of rules. With --diagrams a --png folder is needed, and --object-viewer, --render,
    // --class, --uses and a second --hit are refused. Without it the viewer's switches need
    // --object-viewer, which in turn needs --png and excludes --render, and --active is refused
    // because there is no diagram to mark.
    if (diagrams ? !diagramsAlone
                 : ((viewerOptionGiven && !objectViewer) || (objectViewer && (render || !png)) || !activeNodes.empty())) {
        usage(std::cerr);
        return 2;
    }
    if (objectViewer) {
        // The check above has made sure that --png was given, so it may be dereferenced. The
        // viewer's switches were stored during the loop; definition and file join them here, which
        // is why the order on the command line makes no difference.
        viewerOptions.definition = *objectViewer;
        viewerOptions.png = *png;
    }
    // The controller export's views and the drawn ones need imports of their own (below).
    const bool controllerViews = targets || emit || actionRecords || readStructLst || taskFunctions;
    // A chain of refusals: --render and --png need each other unless another drawing view uses the
    // file; --set, --held, --standard-values and --desk-language need --render; --sim needs
    // --calls. The views that go alone are checked by counting: the program's name, --project, its
    // folder and --calls make 4, and --sim is the fifth. --compile with its folder comes to 5,
    // --translate with its two files to 6.
    if (project.empty() || (render.has_value() != png.has_value() && !objectViewer && !diagrams) || ((!setValues.empty() || standardValues || deskLanguage) && !render) ||
        (controllerViews && (render || charts || icons || runActions)) || (simulate && !calls) ||
        // --calls goes with --project and --sim alone, --compile with --project alone.
        (calls && argc != (simulate ? 5 : 4)) || (compile && argc != 5) || (translate && argc != 6)) {
        usage(std::cerr);
        return 2;
    }
    const std::optional<std::filesystem::path> entered = enterProjectFolder("lumeno-dump", project);
    if (!entered) {
        return 2;
    }
    const std::filesystem::path& folder = *entered;
    // The calls make their own start, as the main program does; no view goes with them.
    if (calls) {
        // The table is filled from four groups of calls before runCalls() starts to look names up
        // in it. This branch returns ahead of the LibraryRun below, so the run that the views need
        // is not begun as well. What runCalls() returns is the tool's exit code.
        CallTable table;
        registerStartCalls(table);
        registerServiceCalls(table);
        registerDisplayCalls(table);
        registerHtmlCalls(table);
        return runCalls(folder, simulate, table);
    }

    // The controller export's views leave the project byte for byte, the log of its last
    // compilation included: theirs goes to the user's state folder, before the run writes a line.
    if (controllerViews) {
        FDkeepLogOutOfProject();
    }
    // Every file of the compilation goes into the folder given, the log with them, before the run
    // writes its first line: the project stays as it was.
    if (compile) {
        std::error_code ec;
        std::filesystem::create_directories(*compile, ec);
        FDsetOutputFolder(*compile);
    }

    // The run begins once the project folder is known: it reads the project's language files. The
    // tool starts and stops the library's run through the same pair as the main program. Its host
    // is the run's headless one: a fatal error's quit request stays in the run for the tool.
    const LibraryRun library;
    PlugInRun& run = PlugInRun::current();
    // The import goes on without a model file, as the plug-in's does, and logs what is missing;
    // the driver has nothing to show then.
    const bool modelFileThere = !FDresolveFile("modul.xml", false).empty();
    // Every view sees the one import of a visualisation run, so that the messages and the log do not
    // depend on the view asked: the factory imports the model and builds the module tree, with the
    // pictures loaded (a missing one ends the run) and their coordinates decoded for drawing. The
    // controller export's views need that export's import instead: its target passes run only
    // there, and its pictures keep the encoded coordinates that the controller decodes itself.
    setModeFlag(MODE_IMPORT_XML | (controllerViews || compile || translate ? MODE_EXPORT_CTR : MODE_VISUALIZE));
    // No progress is shown: the view is the output.
    run.factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
    // A headless run has no windows whose places it would keep.
    run.factory->keepWindowStates = false;
    // The program takes the operator's language from the project before the import: the generated
    // comments of a compilation are in it, and a view drawn as the program shows it.
    if (compile || deskLanguage) {
        // A project without the entry gives the default "-1", which is passed on as the number -1.
        // atoi() turns a text that does not start with a number into 0.
        piSetLanguage(std::atoi(piGetProjectIniString("General", "VisLanguage", "-1").c_str()));
    }
    if (compile) {
        // The program's controller export runs the same compilation, into the project folder.
        equipCompileRun(*run.factory);
    }
    // Works with what was set up above: the mode, the factory and its progress, and the language.
    // The steps up to here therefore cannot move behind it. The result is looked at for --compile
    // alone, and only after the quit code.
    const int created = run.factory->import("modul.xml");
    // A model file that could not be read ended the run with its reason, naming file and place.
    if (requestedQuitCode()) {
        // Ahead of the other checks, so that the reason already printed stands alone and no
        // second, less exact message follows it.
        return 1;
    }
    // The question was asked before the import, but the message comes after it, so that what the
    // import itself reports about a missing file is out first.
    if (!modelFileThere) {
        std::cerr << "lumeno-dump: no modul.xml in \"" << folder.string() << "\"\n";
        return 1;
    }
    if (compile && created != 0) {
        // A result without a text of its own is named by its number, so the message does not end
        // after the colon.
        const std::string_view why = Factory::resultText(created);
        std::cerr << "lumeno-dump: the design compilation stopped: "
                  << (why.empty() ? "result " + std::to_string(created) : std::string(why)) << "\n";
        return 1;
    }
    // As for the program's controller export: a compilation that reported an error has failed,
    // whatever files it went on to write.
    if (compile && errHandler().getErrorCount() > 0) {
        std::cerr << "lumeno-dump: the design compilation reported " << errHandler().getErrorCount() << " error(s)\n";
        return 1;
    }
    // Without the definition "System" the model has no tree; the views of its definitions still work.
    if (!runModel().root &&
        (tree || readStructLst || find || elements || targets || render || charts || emit || fields || actionObjects ||
         signals || debugView || debugSurfaces || taskFunctions || translate)) {
        std::cerr << "lumeno-dump: no module tree\n";
        return 1;
    }
    // Takes over standard output for the views below; messages on standard error are not held and
    // so appear ahead of the views' text. It is declared after the library's run and thus
    // destroyed before it, so the question whether a quit was requested is asked while the run
    // still stands.
    const ViewOutput output;
    // The views run in the order of this chain, whatever the order of the switches on the command
    // line. Several can be asked for at once. One that reports a failure ends the tool with 1, and
    // the views behind it are not run.
    if (summary) {
        printSummary(folder, *modelImporter(), systemSettings());
    }
    if (settings) {
        printSettings(systemSettings());
    }
    if (devices) {
        printDevices();
        // Part of --devices; the groups and profiles have no switch of their own.
        printEnergyProfiles(modelRoots());
    }
    if (devDef) {
        printDevDef();
    }
    if (modelXml) {
        // The document is built in memory, section by section in the order of the calls: settings,
        // texts, data types, pictures, displays, modules. It reaches the file in one step at the
        // end, and a result other than 0 from that step makes the exit code 1.
        XmlExport xml;
        if (xml.ready()) {
            ModelXmlExport writer(xml);
            writer.addSystemDef(xml.root());
            writer.addTextDef(xml.root());
            writer.addDeviceDefs(xml.root());
            writer.addPictDefs(xml.root());
            writer.addVisualDefs(xml.root());
            writer.addModulDefs(xml.root());
        }
        if (xml.writeFile(*modelXml) != 0) {
            std::cerr << "lumeno-dump: could not write \"" << modelXml->string() << "\"\n";
            return 1;
        }
    }
    if (energy) {
        printEnergyElements();
    }
    if (defs) {
        printDefinitions();
    }
    if (assigns) {
        printAssignKinds();
    }
    if (numeric) {
        printNumericElements();
    }
    if (values) {
        printValueElements();
    }
    if (surfaceDefs) {
        printSurfaceDefinitions();
    }
    if (tree) {
        printTree(*runModel().root);
    }
    // The && calls the view only when its switch was given, so a view that nobody asked for cannot
    // fail the run. The views below that return a result are called in the same way.
    if (readStructLst && !printStructList(*runModel().root)) {
        return 1;
    }
    if (elements) {
        printElements(*runModel().root);
    }
    if (targets) {
        printTargets();
    }
    if (texts && languageTexts()) {
        printTexts(*languageTexts());
    }
    // Without a text store --texts prints nothing and goes on, but here a missing store is a
    // failure, because the files asked for would not come to be. The store is tested before it is
    // dereferenced.
    if (textTables && (!languageTexts() || !writeTextTables(*languageTexts(), *textTables))) {
        std::cerr << "lumeno-dump: the text tables could not be written into \"" << textTables->string() << "\"\n";
        return 1;
    }
    if (find) {
        printFound(*runModel().root, *find);
    }
    if (pictures) {
        printPictures();
    }
    if (surfaces) {
        printSurfaces();
    }
    if (visdefs) {
        printVisDefs();
    }
    if (signals && !printSignalFunctions(*signals)) {
        return 1;
    }
    if (methods) {
        printMethods();
    }
    if (taskFunctions) {
        printTaskFunctions();
    }
    if (methodDoc && !printMethodDoc(*methodDoc)) {
        return 1;
    }
    if (stateMachines && !printStateMachines(*stateMachines)) {
        return 1;
    }
    if (sequences && !printSequences(*sequences)) {
        return 1;
    }
    if (activities && !printActivities(*activities)) {
        return 1;
    }
    if (actionObjects) {
        printActionObjects(*runModel().root);
        printGlobalActionKeys();
    }
    if (fields) {
        printFields(*runModel().root);
    }
    if (icons) {
        printIcons(*runModel().root);
    }
    if (debugView && !printDebugView(*runModel().root, *debugView)) {
        return 1;
    }
    if (debugSurfaces && !printDebugSurfaces(*runModel().root, *debugSurfaces)) {
        return 1;
    }
    // Passes the one --hit on, or nullopt when there was none; a second one has been refused with
    // the usage text.
    if (diagrams && !drawDefinitionDiagrams(*diagrams, *png, activeNodes,
                                            viewerOptions.hits.empty() ? std::nullopt
                                                                       : std::optional(viewerOptions.hits.front()))) {
        return 1;
    }
    if (actionRecords) {
        printActionRecords(*runModel().root);
    }
    if (render && standardValues) {
        // Has to come before the drawing: renderSurface() puts the --set and --held values in on
        // top, so an element named there shows the value given and the others keep their standard
        // value.
        showStandardValues(*runModel().root);
    }
    if (render && !renderSurface(*runModel().root, *render, *png, size, setValues)) {
        // 2 when an element refused its value, as for a usage error; 1 for the other failures,
        // such as a surface that was not found, a name that nothing shows or a file that could not
        // be written.
        return setValues.refusedAValue() ? 2 : 1;
    }
    if (charts && !drawCharts(*runModel().root, *charts)) {
        return 1;
    }
    if (emit && !emitSurface(*runModel().root, *emit)) {
        return 1;
    }
    // Last: the actions change element values, which no other view is to see.
    if (runActions) {
        printRunActions(*runModel().root);
    }
    if (objectViewer && !printObjectViewer(viewerOptions)) {
        return 1;
    }
    // Level 0 without braces is the form of a function group, level 1 with braces that of a
    // function's body; the translation behind both switches is the same.
    if (statementGroup && !printStatementTranslation(*statementGroup, 0, false)) {
        return 1;
    }
    if (statementFunction && !printStatementTranslation(*statementFunction, 1, true)) {
        return 1;
    }
    // The exit code can be 1 although the output file is there, because translateUserCode() also
    // returns false when the translation has added an error to the handler's count.
    if (translate && !translateUserCode(translate->first, translate->second)) {
        return 1;
    }
    if (formula) {
        Formula equation(*formula, nullptr, " ");
        // The answer comes back through this variable. It starts at 0, so an equation that sets
        // nothing prints 0.000000; a result of 0.25 prints as 0.250000.
        double value = 0;
        equation.evaluate(value);
        std::cout << platform::formatC("%.6f", value) << '\n';
    }
    FDCloseQuellanFile();
    // A quit requested while a view ran makes the exit code 1 even if no view reported a failure.
    // The value is worked out before the local objects end; the destructor of output then asks the
    // same question and drops the held text, so exit code and output agree.
    return requestedQuitCode() ? 1 : 0;
}
