// Every export of the library's start and stop, of its simulation library and of its stimulation
// sequences is there by the name the main program binds, in the shared library as it is loaded.

#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Gives the readable form of a mangled name, or an empty string when the demangler reports a
// failure. An empty string equals none of the signatures in the table, so a malformed entry fails
// the comparison in the test instead of passing unnoticed.
std::string demangled(const char* mangled) {
    int status = 0;
    // Without a buffer passed in, the demangler allocates the text with malloc. It must therefore
    // be released with free and not with delete, also on the way out after the copy below.
    const std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && text ? std::string(text.get()) : std::string();
}

// Each row is checked twice: its mangled name must decode to the signature beside it, and the
// loaded library must have a symbol of exactly that name. A changed parameter type changes the
// mangled name and so fails here. A changed return type of a plain function does not, because the
// mangling leaves it out.
TEST(PlugInExports, EveryExportIsBoundByItsMangledName) {
    struct Export {
        const char* mangled;
        const char* signature;
    };
    // In "_Z9piSetFlagii" the 9 is the length of "piSetFlag" and each i is one int, which gives
    // "piSetFlag(int, int)". S_, S0_ and so on repeat an earlier part of the same name, so
    // changing one parameter can change the codes after it. A new export needs both columns.
    const Export exports[] = {
        // Start and stop.
        {"_Z12piInitPlugInP10CGetSystemP11CCreateViewP7CGidVec", "piInitPlugIn(CGetSystem*, CCreateView*, CGidVec*)"},
        {"_Z10piLateInitv", "piLateInit()"},
        {"_Z17piSetQLCallCommonPvPFiS_sPcE", "piSetQLCallCommon(void*, int (*)(void*, short, char*))"},
        {"_Z17piSetExitFunctionPFsvE", "piSetExitFunction(short (*)())"},
        {"_Z16piSetEvtNofifierPFvsbPKDsE", "piSetEvtNofifier(void (*)(short, bool, char16_t const*))"},
        {"_Z12piEndThreadsv", "piEndThreads()"},
        {"_Z17piUninstallApiDllv", "piUninstallApiDll()"},
        {"_Z14piFinishExportv", "piFinishExport()"},
        {"_Z14piAbortDesCompv", "piAbortDesComp()"},
        {"_Z16piSetDesCompAutos", "piSetDesCompAuto(short)"},
        {"_Z14piCheckVersionv", "piCheckVersion()"},
        {"_Z18piGetCommonVersionv", "piGetCommonVersion()"},
        {"_Z9piSetFlagii", "piSetFlag(int, int)"},
        {"_ZN12DllCalculate9calculateER7gid_vecPcS1_S2_", "DllCalculate::calculate(gid_vec&, char*, gid_vec&, char*)"},
        {"_ZN12DllCalculateC1ERKS_", "DllCalculate::DllCalculate(DllCalculate const&)"},
        {"_ZN12DllCalculateaSERKS_", "DllCalculate::operator=(DllCalculate const&)"},
        {"_ZTV12DllCalculate", "vtable for DllCalculate"},
        // The simulation library.
        {"_Z12piLoadSimDLLv", "piLoadSimDLL()"},
        {"_Z15piGetSimDllInstv", "piGetSimDllInst()"},
        {"_Z15piSendParamDataPc", "piSendParamData(char*)"},
        {"_Z18piSendSysParamDataPc", "piSendSysParamData(char*)"},
        {"_Z14piSendProcDataPc", "piSendProcData(char*)"},
        {"_Z13piGetProcDataPc", "piGetProcData(char*)"},
        {"_Z14piGetParamDataPc", "piGetParamData(char*)"},
        {"_Z12piSysmem2comv", "piSysmem2com()"},
        {"_Z22piSetSimDllBetriebsarts", "piSetSimDllBetriebsart(short)"},
        {"_Z13piMinMaxResetv", "piMinMaxReset()"},
        {"_Z17piGetActTaskStatesPsS_S_S_RNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
         "piGetActTaskState(short, short*, short*, short*, short*, std::__cxx11::basic_string<char, "
         "std::char_traits<char>, std::allocator<char> >&)"},
        {"_Z11piExecCFunch", "piExecCFunc(unsigned char)"},
        {"_Z12piGetKaliStdsPKcPsS1_S1_S1_", "piGetKaliStd(short, char const*, short*, short*, short*, short*)"},
        {"_Z12piGetPhysActsPKcPi", "piGetPhysAct(short, char const*, int*)"},
        {"_Z13piGetKaliDatasPKcPh", "piGetKaliData(short, char const*, unsigned char*)"},
        {"_Z13piSetKaliDatasPKcPh", "piSetKaliData(short, char const*, unsigned char*)"},
        // Stimulation sequences and single steps.
        {"_Z14piOpenSequenceSt17basic_string_viewIDsSt11char_traitsIDsEE",
         "piOpenSequence(std::basic_string_view<char16_t, std::char_traits<char16_t> >)"},
        {"_Z12piDoNextStepj", "piDoNextStep(unsigned int)"},
        {"_Z16piGetCurStepDatav", "piGetCurStepData()"},
        {"_Z10piGetStepsPiS_S_S_", "piGetSteps(int*, int*, int*, int*)"},
        {"_Z13piCmdSimTracev", "piCmdSimTrace()"},
        {"_Z18piCmdSimSingleModev", "piCmdSimSingleMode()"},
        {"_Z20piIsSingleModeActivev", "piIsSingleModeActive()"},
    };
    platform::DynamicLibrary library;
    // A library that does not load ends the test here, since every lookup below would fail for the
    // same reason.
    ASSERT_TRUE(library.load(std::string(TEST_BIN_DIR) + "/liblumeno.so")) << library.error();
    for (const Export& e : exports) {
        EXPECT_EQ(demangled(e.mangled), e.signature) << "the table names what it means";
        // The lookup goes by name alone, so the same call serves for functions, for the class
        // members and for the vtable, which is data.
        EXPECT_NE(library.symbol(e.mangled), nullptr) << e.signature << ": " << library.error();
    }
}

} // namespace
