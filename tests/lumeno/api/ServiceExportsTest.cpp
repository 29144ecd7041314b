/*
 * Checks that the shared library offers its service functions under the exact names by which they
 * are looked up at run time. The first test goes through a table of mangled names: each must be
 * found in the loaded library and must demangle to the signature written beside it. The second
 * binds a few of these names to function pointers and calls them between the library's start and
 * stop, to show that name, type and behaviour belong together. A changed parameter type changes
 * the mangled name, so such a change to an export needs a new table entry as well.
 */
#include "interfaces/PlugInServices.h"

#include "fundel/Fundel.h"
#include "platform/DynamicLibrary.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Every service export as the main program binds it: by its name in the shared library, and the
// signature that name stands for.
struct Export {
    // The name in the Itanium C++ ABI form, with the length of the function's name before it and
    // the parameter types behind: in "_Z13piGetRecRatesRiS_" the 13 counts "piGetRecRates", "Ri"
    // is int& and "S_" repeats that type. The return type of such a function is not spelled out,
    // so a change from int to short there goes unnoticed by this table. Only a returned
    // std::string or std::u16string shows, as the tag "B5cxx11".
    const char* symbol;
    // Compared as text with what the demangler writes, so it follows that spelling to the last
    // blank: "char const*" rather than "const char*", "> >" for closing brackets, short and int
    // for the fixed-width types, and default template arguments written out. The extent
    // 18446744073709551615 is 2^64 - 1, the value of std::dynamic_extent for a 64-bit std::size_t.
    const char* signature;
};
// Each entry is looked up on its own, so the order is free, but an export is checked only if it
// stands here. Overloads need one entry each: piGetLinearDaten appears once with a short alone,
// returning a string, and once with three string references behind the short. Names with "Lm" in
// them, such as "Lm7E" for the array of seven, hold a std::size_t that is unsigned long; a
// platform with another type for it gives them other names.
constexpr Export serviceExports[] = {
    {"_Z10piGetRatesRiS_S_S_S_S_", "piGetRates(int&, int&, int&, int&, int&, int&)"},
    {"_Z17piGetDefaultRatesRiS_S_S_S_S_", "piGetDefaultRates(int&, int&, int&, int&, int&, int&)"},
    {"_Z10piSetRatesiiiiii", "piSetRates(int, int, int, int, int, int)"},
    {"_Z13piGetRecRatesRiS_", "piGetRecRates(int&, int&)"},
    {"_Z13piSetRecRatesii", "piSetRecRates(int, int)"},
    {"_Z17piGetRecDefaultSRRi", "piGetRecDefaultSR(int&)"},
    {"_Z17piGetRecDefaultETRi", "piGetRecDefaultET(int&)"},
    {"_Z12piGetAcqRatev", "piGetAcqRate()"},
    {"_Z16piGetDisplayRatev", "piGetDisplayRate()"},
    {"_Z24piGetParameterUpdateTimev", "piGetParameterUpdateTime()"},
    {"_Z20piGetStimulationRatev", "piGetStimulationRate()"},
    {"_Z14piGetStoreRatev", "piGetStoreRate()"},
    {"_Z13piGetEventTolv", "piGetEventTol()"},
    {"_Z15piGetGraficTimev", "piGetGraficTime()"},
    {"_Z18piGetProtokollRatev", "piGetProtokollRate()"},
    {"_Z19piGetCompressedModev", "piGetCompressedMode()"},
    {"_Z16piSetInitialZoomv", "piSetInitialZoom()"},
    {"_Z20piSetKommaAlsTrennerb", "piSetKommaAlsTrenner(bool)"},
    {"_Z24piSetSelektionsTextInCSVb", "piSetSelektionsTextInCSV(bool)"},
    {"_Z19piSetUseFloat4Graphb", "piSetUseFloat4Graph(bool)"},
    {"_Z11piSetSimEqub", "piSetSimEqu(bool)"},
    {"_Z16piGetStdLanguagev", "piGetStdLanguage()"},
    {"_Z21piGetSelectLastRecordv", "piGetSelectLastRecord()"},
    {"_Z15piGetMaxRecordsv", "piGetMaxRecords()"},
    {"_Z18maxRecordsErreichtv", "maxRecordsErreicht()"},
    {"_Z14piGetFVSStatusv", "piGetFVSStatus()"},
    {"_Z17piGetMemoryFormatv", "piGetMemoryFormat()"},
    {"_Z12piGetUniCodev", "piGetUniCode()"},
    {"_Z18piGetSysParsExportv", "piGetSysParsExport()"},
    {"_Z16piGetProcsExportv", "piGetProcsExport()"},
    {"_Z23piShowPassLevelOKMesBoxv", "piShowPassLevelOKMesBox()"},
    {"_Z20piOnlyFullScreenModev", "piOnlyFullScreenMode()"},
    {"_Z16piToolbarVisiblev", "piToolbarVisible()"},
    {"_Z22piGetDisabledMenuItemsB5cxx11v", "piGetDisabledMenuItems[abi:cxx11]()"},
    {"_Z22piGetBurstButtonOptionv", "piGetBurstButtonOption()"},
    {"_Z13piGetComStylev", "piGetComStyle()"},
    {"_Z13piGetBaudratev", "piGetBaudrate()"},
    {"_Z25piIsCommunikationsDllUsedv", "piIsCommunikationsDllUsed()"},
    {"_Z15piGetComDllNameB5cxx11v", "piGetComDllName[abi:cxx11]()"},
    {"_Z16piGetErrorStatusv", "piGetErrorStatus()"},
    {"_Z13piGetPanelPosPsS_", "piGetPanelPos(short*, short*)"},
    {"_Z15piGetNovalFloatv", "piGetNovalFloat()"},
    {"_Z14piGetNovalLongv", "piGetNovalLong()"},
    {"_Z15piGetNovalULongv", "piGetNovalULong()"},
    {"_Z15piGetNovalShortv", "piGetNovalShort()"},
    {"_Z16piGetNovalUShortv", "piGetNovalUShort()"},
    {"_Z14piGetNovalCharv", "piGetNovalChar()"},
    {"_Z14piGetNovalBytev", "piGetNovalByte()"},
    {"_Z20piGetProjectVersionsPSt5arrayIsLm7EE", "piGetProjectVersions(std::array<short, 7ul>*)"},
    {"_Z15piGetParamCheckPiS_", "piGetParamCheck(int*, int*)"},
    {"_Z13piGetSoftNameB5cxx11s", "piGetSoftName[abi:cxx11](short)"},
    {"_Z13piGetIconPathB5cxx11v", "piGetIconPath[abi:cxx11]()"},
    {"_Z18piSolveEnvironmentB5cxx11v", "piSolveEnvironment[abi:cxx11]()"},
    {"_Z16piWriteToLogFilePKc", "piWriteToLogFile(char const*)"},
    {"_Z15piPrintLaufzeitPKc", "piPrintLaufzeit(char const*)"},
    {"_Z14piSetActDBTimePKcS0_", "piSetActDBTime(char const*, char const*)"},
    {"_Z13piGetRootinfoB5cxx11v", "piGetRootinfo[abi:cxx11]()"},
    {"_Z11piGetElemSVPKcRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", "piGetElemSV(char const*, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&)"},
    {"_Z15piGetElemSVTextB5cxx11PKc", "piGetElemSVText[abi:cxx11](char const*)"},
    {"_Z13piGetElemDescB5cxx11PKc", "piGetElemDesc[abi:cxx11](char const*)"},
    {"_Z18piGetElemForcedTypPKc", "piGetElemForcedTyp(char const*)"},
    {"_Z17piElemBereichPrfgPKcSt17basic_string_viewIDsSt11char_traitsIDsEE", "piElemBereichPrfg(char const*, std::basic_string_view<char16_t, std::char_traits<char16_t> >)"},
    {"_Z19piUpdateAllElementsSt4spanIKhLm18446744073709551615EE", "piUpdateAllElements(std::span<unsigned char const, 18446744073709551615ul>)"},
    {"_Z11piUpdateVisv", "piUpdateVis()"},
    {"_Z12piClearModulv", "piClearModul()"},
    {"_Z10piOpenFilev", "piOpenFile()"},
    {"_Z12piSetRtcTimeNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", "piSetRtcTime(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >)"},
    {"_Z12piSetRtcDateNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", "piSetRtcDate(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >)"},
    {"_Z15piSetGrStartEndiiiib", "piSetGrStartEnd(int, int, int, int, bool)"},
    {"_Z16piSetDisplaytextssPKcss", "piSetDisplaytext(short, short, char const*, short, short)"},
    {"_Z17piSetDisplayPixelss", "piSetDisplayPixel(short, short)"},
    {"_Z20piGetDispOrientationv", "piGetDispOrientation()"},
    {"_Z17piIsDisplayGraficv", "piIsDisplayGrafic()"},
    {"_Z14piClearDisplayv", "piClearDisplay()"},
    {"_Z22piSwitchPlaybackScreenb", "piSwitchPlaybackScreen(bool)"},
    {"_Z20piWriteParameterProtPKc", "piWriteParameterProt(char const*)"},
    {"_Z14piImportParXmlPKcR9parHeaderRSt6vectorI8parValueSaIS4_EE", "piImportParXml(char const*, parHeader&, std::vector<parValue, std::allocator<parValue> >&)"},
    {"_Z14piExportParXmlRK9parHeaderRKSt6vectorI8parValueSaIS3_EE", "piExportParXml(parHeader const&, std::vector<parValue, std::allocator<parValue> > const&)"},
    {"_Z18piBuildProtElemTabv", "piBuildProtElemTab()"},
    {"_Z13piGetProtElemsRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", "piGetProtElem(short, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&)"},
    {"_Z14piGetProtElem2sssRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", "piGetProtElem2(short, short, short, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&)"},
    {"_Z16piGetSystemDatumB5cxx11v", "piGetSystemDatum[abi:cxx11]()"},
    {"_Z10piWriteCSVsPKc", "piWriteCSV(short, char const*)"},
    {"_Z20piGetAsciiExportMaskPKc", "piGetAsciiExportMask(char const*)"},
    {"_Z14piGetEvtExportB5cxx11v", "piGetEvtExport[abi:cxx11]()"},
    {"_Z12piExecuteCmdSt17basic_string_viewIDsSt11char_traitsIDsEES2_", "piExecuteCmd(std::basic_string_view<char16_t, std::char_traits<char16_t> >, std::basic_string_view<char16_t, std::char_traits<char16_t> >)"},
    {"_Z7piPrintRN8platform2DcEPKc", "piPrint(platform::Dc&, char const*)"},
    {"_Z24piIsSurfacePrintSelectedv", "piIsSurfacePrintSelected()"},
    {"_Z15piOpenGrSurfacev", "piOpenGrSurface()"},
    {"_Z14piUserAboutboxv", "piUserAboutbox()"},
    {"_Z17piUserVersDynMboxv", "piUserVersDynMbox()"},
    {"_Z13piSetPwdLevels", "piSetPwdLevel(short)"},
    {"_Z13piGetPwdLevelv", "piGetPwdLevel()"},
    {"_Z14piTestPwdLevels", "piTestPwdLevel(short)"},
    {"_Z21piGetPwdLevelMenuItemPKc", "piGetPwdLevelMenuItem(char const*)"},
    {"_Z24piGetParDownloadPwdLevelv", "piGetParDownloadPwdLevel()"},
    {"_Z22piGetParUploadPwdLevelv", "piGetParUploadPwdLevel()"},
    {"_Z13piSetLanguagei", "piSetLanguage(int)"},
    {"_Z13piGetLanguagev", "piGetLanguage()"},
    {"_Z16piSetVisLanguagePKc", "piSetVisLanguage(char const*)"},
    {"_Z12piGetSpecTxtRNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEE", "piGetSpecTxt(std::__cxx11::basic_string<char16_t, std::char_traits<char16_t>, std::allocator<char16_t> >&)"},
    {"_Z16piGetLanguageNumv", "piGetLanguageNum()"},
    {"_Z12piGetDlgTextB5cxx11PKc", "piGetDlgText[abi:cxx11](char const*)"},
    {"_Z14piLanguageTextB5cxx11PKc", "piLanguageText[abi:cxx11](char const*)"},
    {"_Z12piSetMenLangP5CLang", "piSetMenLang(CLang*)"},
    {"_Z13piSetMailLangP5CLang", "piSetMailLang(CLang*)"},
    {"_Z6pi_c2wB5cxx11PKc", "pi_c2w[abi:cxx11](char const*)"},
    {"_Z17piKatakanaReplaces", "piKatakanaReplace(short)"},
    {"_Z18piOnOpenLinearProtv", "piOnOpenLinearProt()"},
    {"_Z16piOnOpenTaskviewv", "piOnOpenTaskview()"},
    {"_Z24piTestModusChangeRequestv", "piTestModusChangeRequest()"},
    {"_Z21piGetMultinumCursoridv", "piGetMultinumCursorid()"},
    {"_Z22piGetMultinumCursorposv", "piGetMultinumCursorpos()"},
    {"_Z14piSetBurstModes", "piSetBurstMode(short)"},
    {"_Z20piSetRecordingActives", "piSetRecordingActive(short)"},
    {"_Z16piSetPreviewOpens", "piSetPreviewOpen(short)"},
    {"_Z22piTogglePseudoDiagflagv", "piTogglePseudoDiagflag()"},
    {"_Z19piIsForceModeActivev", "piIsForceModeActive()"},
    {"_Z20piIsProtokollRunningv", "piIsProtokollRunning()"},
    {"_Z19piSetProtokollStates", "piSetProtokollState(short)"},
    {"_Z17piSetOnlineStatuss", "piSetOnlineStatus(short)"},
    {"_Z20piIsCursorModeActivev", "piIsCursorModeActive()"},
    {"_Z18piToggleCursorModev", "piToggleCursorMode()"},
    {"_Z19piGetVMNumUpdateallv", "piGetVMNumUpdateall()"},
    {"_Z19piSetVMNumUpdateallb", "piSetVMNumUpdateall(bool)"},
    {"_Z16piIsRecorderInitv", "piIsRecorderInit()"},
    {"_Z14piGetBurstTimev", "piGetBurstTime()"},
    {"_Z17piGetBurstGraTimev", "piGetBurstGraTime()"},
    {"_Z16piGetBurstConfigPPv", "piGetBurstConfig(void**)"},
    {"_Z28piGetLinProtElemSingInstNameB5cxx11v", "piGetLinProtElemSingInstName[abi:cxx11]()"},
    {"_Z14piGetLinearActB5cxx11v", "piGetLinearAct[abi:cxx11]()"},
    {"_Z15piGetBezugstextB5cxx11v", "piGetBezugstext[abi:cxx11]()"},
    {"_Z13piGetDesctextRNSt7__cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEE", "piGetDesctext(std::__cxx11::basic_string<char16_t, std::char_traits<char16_t>, std::allocator<char16_t> >&)"},
    {"_Z13piGetUnittextB5cxx11v", "piGetUnittext[abi:cxx11]()"},
    {"_Z16piGetLinearDatumB5cxx11v", "piGetLinearDatum[abi:cxx11]()"},
    {"_Z16piGetLinearDatenB5cxx11s", "piGetLinearDaten[abi:cxx11](short)"},
    {"_Z16piGetLinearDatensRNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES5_S5_", "piGetLinearDaten(short, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&)"},
    {"_Z16piAddLinearDatenPKcS0_", "piAddLinearDaten(char const*, char const*)"},
    {"_Z16piDelLinearDatenv", "piDelLinearDaten()"},
    {"_Z17piSaveLinearDatenv", "piSaveLinearDaten()"},
    {"_Z17piLoadLinearDatenv", "piLoadLinearDaten()"},
    {"_Z14piClearElementv", "piClearElement()"},
};

// Gives an empty string for a name that cannot be demangled. No signature in the table is empty,
// so a mistyped symbol fails the comparison instead of passing unseen.
std::string demangled(const char* symbol) {
    int status = 0;
    // Called without a buffer of its own, __cxa_demangle allocates the text with malloc, so the
    // pointer must release it with std::free and not with delete. On failure it returns null, for
    // which unique_ptr calls no deleter.
    const std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                           &std::free);
    // The result is a std::string, so the characters are copied before the buffer is freed at the
    // end of the function.
    return status == 0 && text ? text.get() : std::string();
}

TEST(ServiceExports, EveryExportIsBoundByItsName) {
    platform::DynamicLibrary library;
    // Without the library every lookup below would fail for the same reason, so the test stops
    // here with the loader's own message. Inside the loop the checks go on after a failure, and
    // one run names all the exports that are missing.
    ASSERT_TRUE(library.load(std::string(TEST_BIN_DIR) + "/liblumeno.so")) << library.error();
    for (const Export& e : serviceExports) {
        // If the second parameter of piSetRecRates became a short, the library would export
        // "_Z13piSetRecRatesis" and the lookup of the name ending in "ii" would give null.
        EXPECT_NE(library.symbol(e.symbol), nullptr) << e.signature;
        // Holds the table against itself, without the library: the symbol is what gets bound, and
        // this keeps the readable signature beside it true.
        EXPECT_EQ(demangled(e.symbol), e.signature);
    }
}

// The symbols are the functions this header declares: a bound pointer of the declared type works
// on the library's own run.
TEST(ServiceExports, BoundExportsWorkOnTheLibrarysRun) {
    // Locals are destroyed in reverse order, so the folder declared first outlives both the
    // FundelRun and the library object that work with it.
    const TempFolder dir;
    const FundelRun fundel;
    FDsetProjectFolder(dir.path());
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.load(std::string(TEST_BIN_DIR) + "/liblumeno.so")) << library.error();
    // The first argument serves only to deduce the pointer type from the header's declaration; its
    // value is not used. The address called is the one found in the library. An overloaded name
    // such as piGetLinearDaten could not be passed like this, as the type could not be deduced.
    const auto bind = [&library]<typename Function>(Function, const char* symbol) {
        return reinterpret_cast<Function>(library.symbol(symbol));
    };
    // These two are exported under their plain names, which say nothing of parameters or result.
    // The type is written out by hand here and must be kept equal to the declaration.
    const auto start = reinterpret_cast<int (*)()>(library.symbol("piStartLibrary"));
    const auto stop = reinterpret_cast<int (*)()>(library.symbol("piStopLibrary"));
    // Nothing ties the function to the string beside it: the cast accepts any address, so both
    // must name the same function. A call through a pointer of the wrong type would be undefined
    // behaviour.
    const auto setRates = bind(&piSetRates, "_Z10piSetRatesiiiiii");
    const auto getRates = bind(&piGetRates, "_Z10piGetRatesRiS_S_S_S_S_");
    const auto menuLevel = bind(&piGetPwdLevelMenuItem, "_Z21piGetPwdLevelMenuItemPKc");
    const auto mask = bind(&piGetAsciiExportMask, "_Z20piGetAsciiExportMaskPKc");
    const auto widen = bind(&pi_c2w, "_Z6pi_c2wB5cxx11PKc");
    // A name not found is a null pointer after the cast, so all of them are tested before the
    // first call.
    ASSERT_TRUE(start && stop && setRates && getRates && menuLevel && mask && widen);

    ASSERT_EQ(start(), 0);
    setRates(10, 20, 1, 10, 10, 10);
    int32_t rates[6] = {};
    getRates(rates[0], rates[1], rates[2], rates[3], rates[4], rates[5]);
    // 10 + 20 + 1 + 10 + 10 + 10 = 61, while the zeros the array began with would give 0. The
    // values set through one bound pointer thus come back through another.
    EXPECT_EQ(rates[0] + rates[1] + rates[2] + rates[3] + rates[4] + rates[5], 61);
    EXPECT_EQ(menuLevel("c8"), -1) << "no model, no levels";
    // Number n sets bit n - 1, and both comma and blank separate: 1, 3 and 5 give 1 + 4 + 16 = 21.
    EXPECT_EQ(mask("1,3 5"), 21);
    // The result is a std::u16string returned by value, so the library and this program must agree
    // on the layout of the string class, which the "cxx11" tag in the name stands for.
    EXPECT_EQ(widen("ab"), u"ab");
    EXPECT_EQ(stop(), 0);
}

} // namespace
