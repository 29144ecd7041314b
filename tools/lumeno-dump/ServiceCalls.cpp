// The service exports as lumeno-dump --calls calls them: settings and rates, elements, the CSV
// export and commands, access levels and languages, the run-time state. Texts are shown in double
// quotes (UTF-8), so that an empty one is seen; a value block or a display text is given as one
// word.

#include "ServiceCalls.h"

#include "interfaces/PlugInServices.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <array>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Converts a Windows-1252 text to UTF-8 by way of UTF-16 and puts it in quotes. Quotes inside the
// text are not escaped, so an empty text gives two quotes, and one that holds a quote shows it as
// it stands.
std::string show(const std::string& text) {
    return "\"" + platform::utf16ToUtf8(platform::windows1252ToUtf16(text)) + "\"";
}
// The same for a text that is already UTF-16. Both text overloads win over the template below,
// which is left with the numeric results.
std::string show(const std::u16string& text) {
    return "\"" + platform::utf16ToUtf8(text) + "\"";
}
// Numbers are shown without quotes, which keeps them apart from texts. The type picks the form at
// compile time: a bool gives 1 or 0, a floating type goes through %g, and everything else through
// std::to_string.
template <typename Number> std::string show(Number value) {
    if constexpr (std::is_same_v<Number, bool>) {
        return value ? "1" : "0";
    } else if constexpr (std::is_floating_point_v<Number>) {
        // %g keeps six significant digits and drops trailing zeros: 125.0 becomes 125, and
        // 1234567.0 becomes 1.23457e+06. A difference beyond the sixth digit is therefore not
        // visible in the answer.
        return platform::formatC("%g", static_cast<double>(value));
    } else {
        // std::to_string promotes the small integer types to int, so a char or byte result is
        // printed as its number and not as a character.
        return std::to_string(value);
    }
}

// The answer of an export with a result and no out values.
CallAnswer resultOf(std::string result) {
    CallAnswer answer;
    answer.result = std::move(result);
    return answer;
}

// An export without arguments: its result, or "-" for none.
template <typename Result> CallHandler plain(Result (*function)()) {
    // The lambda captures the function pointer by value, so the handler stays usable after the
    // register function has returned. The export runs when the handler is called, not while the
    // table is being filled.
    return [function](const CallWords& words) {
        expectWords(words, 0);
        // The branch has to be chosen at compile time: show(function()) would not compile for a
        // void export, because there is no value to pass on.
        if constexpr (std::is_void_v<Result>) {
            function();
            return CallAnswer{};
        } else {
            return resultOf(show(function()));
        }
    };
}

// An export of one integer argument.
template <typename Result, typename Argument> CallHandler withInt(Result (*function)(Argument)) {
    // Result and Argument are normally deduced from the export's signature. The word is read as an
    // integer and cast to Argument, so one template serves int, short and bool parameters alike.
    return [function](const CallWords& words) {
        expectWords(words, 1);
        // The cast does not check the range. For a short parameter an integer of 40000 arrives as
        // -25536; for a bool parameter 0 is false and every other number, 2 or -1 included, is
        // true.
        const auto argument = static_cast<Argument>(intWord(words, 0));
        if constexpr (std::is_void_v<Result>) {
            function(argument);
            return CallAnswer{};
        } else {
            return resultOf(show(function(argument)));
        }
    };
}

// An export of one text argument; the word "null" passes none.
template <typename Result> CallHandler withText(Result (*function)(const char*)) {
    // Hands the word to the export as it came, without the conversion that native makes. Since the
    // word null stands for a null pointer, these exports cannot be given the four letters null as
    // a text.
    return [function](const CallWords& words) {
        expectWords(words, 1);
        const std::string& word = textWord(words, 0);
        // The pointer refers into word, which lives until the handler returns. It covers the call
        // and the conversion of its result, but not a later use.
        const char* argument = word == "null" ? nullptr : word.c_str();
        if constexpr (std::is_void_v<Result>) {
            function(argument);
            return CallAnswer{};
        } else {
            return resultOf(show(function(argument)));
        }
    };
}

// Turns a word of the command line into the one-byte encoding that show assumes for a std::string,
// so a name handed in and answered back reads the same. A u umlaut, two bytes in UTF-8, becomes
// the single byte FC.
std::string native(const std::string& word) {
    return platform::utf8ToWindows1252(word);
}

// Six rates through references.
CallHandler sixRates(void (*function)(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t&)) {
    // Passes the six array elements as the six references in order, so the answer lists the rates
    // in the order of the export's parameters. The array starts at zero, and a rate the export
    // leaves untouched is shown as 0.
    return [function](const CallWords& words) {
        expectWords(words, 0);
        std::array<int32_t, 6> r{};
        function(r[0], r[1], r[2], r[3], r[4], r[5]);
        CallAnswer answer;
        for (const int32_t rate : r) {
            // The separator depends on outs being empty. That holds for the first rate alone,
            // since each number adds at least one character: 5, 0 and 7 join to "5 0 7" without a
            // blank at either end.
            answer.outs += (answer.outs.empty() ? "" : " ") + std::to_string(rate);
        }
        return answer;
    };
}

// The rate comes back through the reference, so it is shown as an out value, and the result column
// gets "-".
CallHandler oneRate(void (*function)(int32_t&)) {
    return [function](const CallWords& words) {
        expectWords(words, 0);
        int32_t rate = 0;
        function(rate);
        return CallAnswer{"-", std::to_string(rate)};
    };
}

// Bytes given as hexadecimal digits, two per byte.
std::vector<uint8_t> hexBytes(const std::string& word) {
    // An odd count would leave the last byte with a single digit. An empty word passes this test
    // and yields an empty block, because the loop below does not run.
    if (word.size() % 2 != 0) {
        throw CallWordError("\"" + word + "\" is no even count of hexadecimal digits");
    }
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < word.size(); i += 2) {
        const std::string pair = word.substr(i, 2);
        // Both characters are checked before the conversion, because strtoul by itself also takes
        // a sign or leading blanks: "+5" would pass as 5. With two digits ensured the value is at
        // most 255, so the cast to a byte loses nothing; "0aFF" gives the bytes 10 and 255.
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            throw CallWordError("\"" + word + "\" holds no hexadecimal digits");
        }
        bytes.push_back(static_cast<uint8_t>(platform::strtoulC(pair, 16)));
    }
    return bytes;
}

// Exports whose signature fits go through the helper templates; the lambdas spell out those that
// take several words or fill two references. The same split holds in the register functions that
// follow.
void registerRates(CallTable& table) {
    table.add("piGetRates", sixRates(piGetRates));
    table.add("piGetDefaultRates", sixRates(piGetDefaultRates));
    table.add("piSetRates", [](const CallWords& words) {
        expectWords(words, 6);
        // All six words are converted before piSetRates is entered, so the export receives a
        // complete set. The words stand in the order of its parameters.
        piSetRates(intWord(words, 0), intWord(words, 1), intWord(words, 2), intWord(words, 3), intWord(words, 4),
                   intWord(words, 5));
        return CallAnswer{};
    });
    table.add("piGetRecRates", [](const CallWords& words) {
        expectWords(words, 0);
        int32_t store = 0;
        int32_t tolerance = 0;
        piGetRecRates(store, tolerance);
        // Both values start at 0 and are listed in the order in which the export takes its
        // references, the store value first.
        return CallAnswer{"-", std::to_string(store) + " " + std::to_string(tolerance)};
    });
    table.add("piSetRecRates", [](const CallWords& words) {
        expectWords(words, 2);
        piSetRecRates(intWord(words, 0), intWord(words, 1));
        return CallAnswer{};
    });
    table.add("piGetRecDefaultSR", oneRate(piGetRecDefaultSR));
    table.add("piGetRecDefaultET", oneRate(piGetRecDefaultET));
    table.add("piGetAcqRate", plain(piGetAcqRate));
    table.add("piGetDisplayRate", plain(piGetDisplayRate));
    table.add("piGetParameterUpdateTime", plain(piGetParameterUpdateTime));
    table.add("piGetStimulationRate", plain(piGetStimulationRate));
    table.add("piGetStoreRate", plain(piGetStoreRate));
    table.add("piGetEventTol", plain(piGetEventTol));
    table.add("piGetGraficTime", plain(piGetGraficTime));
    table.add("piGetProtokollRate", plain(piGetProtokollRate));
    table.add("piGetCompressedMode", plain(piGetCompressedMode));
    table.add("piSetInitialZoom", plain(piSetInitialZoom));
}

// The setters name bool explicitly as the argument type, so their word is a switch: 0 is off, any
// other integer is on. The getters leave the result type to plain, which picks the matching form
// of show.
void registerOptions(CallTable& table) {
    table.add("piSetKommaAlsTrenner", withInt<void, bool>(piSetKommaAlsTrenner));
    table.add("piSetSelektionsTextInCSV", withInt<void, bool>(piSetSelektionsTextInCSV));
    table.add("piSetUseFloat4Graph", withInt<void, bool>(piSetUseFloat4Graph));
    table.add("piSetSimEqu", withInt<void, bool>(piSetSimEqu));
    table.add("piGetStdLanguage", plain(piGetStdLanguage));
    table.add("piGetSelectLastRecord", plain(piGetSelectLastRecord));
    table.add("piGetMaxRecords", plain(piGetMaxRecords));
    table.add("maxRecordsErreicht", plain(maxRecordsErreicht));
    table.add("piGetFVSStatus", plain(piGetFVSStatus));
    table.add("piGetMemoryFormat", plain(piGetMemoryFormat));
    table.add("piGetUniCode", plain(piGetUniCode));
    table.add("piGetSysParsExport", plain(piGetSysParsExport));
    table.add("piGetProcsExport", plain(piGetProcsExport));
    table.add("piShowPassLevelOKMesBox", plain(piShowPassLevelOKMesBox));
    table.add("piOnlyFullScreenMode", plain(piOnlyFullScreenMode));
    table.add("piToolbarVisible", plain(piToolbarVisible));
    table.add("piGetDisabledMenuItems", plain(piGetDisabledMenuItems));
    table.add("piGetBurstButtonOption", plain(piGetBurstButtonOption));
    table.add("piGetComStyle", plain(piGetComStyle));
    table.add("piGetBaudrate", plain(piGetBaudrate));
    table.add("piIsCommunikationsDllUsed", plain(piIsCommunikationsDllUsed));
    table.add("piGetComDllName", plain(piGetComDllName));
    table.add("piGetErrorStatus", plain(piGetErrorStatus));
    table.add("piGetPanelPos", [](const CallWords& words) {
        expectWords(words, 0);
        // Both coordinates start at -1, so an export that writes neither of them answers "-1 -1",
        // which can be told from a panel at 0 0.
        short x = -1;
        short y = -1;
        piGetPanelPos(&x, &y);
        return CallAnswer{"-", std::to_string(x) + " " + std::to_string(y)};
    });
    table.add("piGetNovalFloat", plain(piGetNovalFloat));
    table.add("piGetNovalLong", plain(piGetNovalLong));
    table.add("piGetNovalULong", plain(piGetNovalULong));
    table.add("piGetNovalShort", plain(piGetNovalShort));
    table.add("piGetNovalUShort", plain(piGetNovalUShort));
    table.add("piGetNovalChar", plain(piGetNovalChar));
    table.add("piGetNovalByte", plain(piGetNovalByte));
}

void registerProject(CallTable& table) {
    table.add("piGetProjectVersions", [](const CallWords& words) {
        expectWords(words, 0);
        // The export takes a pointer to the whole array, so the count of seven is part of the
        // type: changing it here alone does not compile. Elements the export leaves alone stay 0.
        std::array<int16_t, 7> versions{};
        piGetProjectVersions(&versions);
        CallAnswer answer;
        for (const int16_t v : versions) {
            answer.outs += (answer.outs.empty() ? "" : " ") + std::to_string(v);
        }
        return answer;
    });
    table.add("piGetParamCheck", [](const CallWords& words) {
        expectWords(words, 0);
        int32_t version = 0;
        int32_t device = 0;
        piGetParamCheck(&version, &device);
        return CallAnswer{"-", std::to_string(version) + " " + std::to_string(device)};
    });
    // The argument type is deduced from the export here, unlike in the bool setters, so the word
    // is cast to whatever integer type the export declares.
    table.add("piGetSoftName", withInt(piGetSoftName));
    table.add("piGetIconPath", plain(piGetIconPath));
    table.add("piSolveEnvironment", plain(piSolveEnvironment));
    table.add("piWriteToLogFile", withText(piWriteToLogFile));
    table.add("piPrintLaufzeit", withText(piPrintLaufzeit));
    table.add("piSetActDBTime", [](const CallWords& words) {
        expectWords(words, 2);
        // Both words are passed as texts in any case. The word null has no special meaning here,
        // as it has in withText, and arrives as those four letters.
        piSetActDBTime(textWord(words, 0).c_str(), textWord(words, 1).c_str());
        return CallAnswer{};
    });
    table.add("piGetRootinfo", plain(piGetRootinfo));
}

// Element names are taken through native, because these exports expect a one-byte C string, while
// values that may hold other characters travel as UTF-16. Results that come through references are
// shown behind the export's own result.
void registerElements(CallTable& table) {
    table.add("piGetElemSV", [](const CallWords& words) {
        expectWords(words, 1);
        std::string text;
        // The string that native returns is a temporary. It lives to the end of this statement, so
        // the pointer is valid during the call and no longer. The export fills text on the way,
        // which is why text is shown in the next statement.
        const double value = piGetElemSV(native(textWord(words, 0)).c_str(), text);
        return CallAnswer{show(value), show(text)};
    });
    table.add("piGetElemDesc", [](const CallWords& words) {
        expectWords(words, 1);
        return resultOf(show(piGetElemDesc(native(textWord(words, 0)).c_str())));
    });
    table.add("piGetElemForcedTyp", [](const CallWords& words) {
        expectWords(words, 1);
        return resultOf(show(piGetElemForcedTyp(native(textWord(words, 0)).c_str())));
    });
    table.add("piElemBereichPrfg", [](const CallWords& words) {
        expectWords(words, 2);
        // The two words take different encodings: the element name goes in as Windows-1252, the
        // value to be tested as UTF-16.
        return resultOf(show(piElemBereichPrfg(native(textWord(words, 0)).c_str(),
                                                 platform::utf8ToUtf16(textWord(words, 1)))));
    });
    table.add("piUpdateAllElements", [](const CallWords& words) {
        expectWords(words, 1);
        // The whole block is one word of hexadecimal digits, two per byte. hexBytes runs first, so
        // a malformed word throws before the export is called.
        piUpdateAllElements(hexBytes(textWord(words, 0)));
        return CallAnswer{};
    });
    table.add("piUpdateVis", plain(piUpdateVis));
    table.add("piClearModul", plain(piClearModul));
    table.add("piOpenFile", plain(piOpenFile));
    table.add("piSetRtcTime", [](const CallWords& words) {
        expectWords(words, 1);
        piSetRtcTime(textWord(words, 0));
        return CallAnswer{};
    });
    table.add("piSetRtcDate", [](const CallWords& words) {
        expectWords(words, 1);
        piSetRtcDate(textWord(words, 0));
        return CallAnswer{};
    });
    table.add("piSetGrStartEnd", [](const CallWords& words) {
        expectWords(words, 5);
        // The first four words are passed as integers; the fifth is a switch that counts as set
        // for any number but 0.
        piSetGrStartEnd(intWord(words, 0), intWord(words, 1), intWord(words, 2), intWord(words, 3),
                        intWord(words, 4) != 0);
        return CallAnswer{};
    });
    table.add("piSetDisplaytext", [](const CallWords& words) {
        expectWords(words, 5);
        // The text is the third of the five words, between two pairs of numbers. The numbers are
        // narrowed to short without a range check, so they have to lie between -32768 and 32767 to
        // arrive unchanged.
        piSetDisplaytext(static_cast<short>(intWord(words, 0)), static_cast<short>(intWord(words, 1)),
                         native(textWord(words, 2)).c_str(), static_cast<short>(intWord(words, 3)),
                         static_cast<short>(intWord(words, 4)));
        return CallAnswer{};
    });
    table.add("piSetDisplayPixel", [](const CallWords& words) {
        expectWords(words, 2);
        piSetDisplayPixel(static_cast<short>(intWord(words, 0)), static_cast<short>(intWord(words, 1)));
        return CallAnswer{};
    });
    table.add("piGetDispOrientation", plain(piGetDispOrientation));
    table.add("piIsDisplayGrafic", plain(piIsDisplayGrafic));
    table.add("piClearDisplay", plain(piClearDisplay));
    table.add("piSwitchPlaybackScreen", withInt<void, bool>(piSwitchPlaybackScreen));
    table.add("piWriteParameterProt", withText(piWriteParameterProt));
    table.add("piImportParXml", [](const CallWords& words) {
        expectWords(words, 1);
        parHeader header;
        std::vector<parValue> values;
        // The call fills header and values, so it has to come before the answer is put together.
        const int result = piImportParXml(native(textWord(words, 0)).c_str(), header, values);
        // The out values begin with the three header fields, followed by one path=value pair per
        // parameter, each part in its own quotes. A length of 2, a device 7, a version 1 and a
        // setpoint of 125 read: "2" "7" "1" "setpoint"="125".
        CallAnswer answer{show(result), show(header.paramLength) + " " + show(header.deviceId) + " " +
                                            show(header.paramVersion)};
        for (const parValue& value : values) {
            answer.outs += " " + show(value.path) + "=" + show(value.value);
        }
        return answer;
    });
    // A set of one value; without a main program nobody chooses a file, and nothing is written.
    table.add("piExportParXml", [](const CallWords& words) {
        expectWords(words, 0);
        piExportParXml(parHeader{"2", "7", "1"}, {parValue{"setpoint", u"125", parValue::parameterKind}});
        return CallAnswer{};
    });
    table.add("piBuildProtElemTab", plain(piBuildProtElemTab));
    table.add("piGetProtElem", [](const CallWords& words) {
        expectWords(words, 1);
        std::string name;
        // The name is filled by the same call that returns the size, so the size is kept and both
        // are shown afterwards.
        const short size = piGetProtElem(static_cast<short>(intWord(words, 0)), name);
        return CallAnswer{show(size), show(name)};
    });
    table.add("piGetProtElem2", [](const CallWords& words) {
        expectWords(words, 3);
        std::string name;
        // Works like piGetProtElem, but with three numbers to choose the element. Each one is
        // narrowed to short on its own.
        const short size = piGetProtElem2(static_cast<short>(intWord(words, 0)), static_cast<short>(intWord(words, 1)),
                                          static_cast<short>(intWord(words, 2)), name);
        return CallAnswer{show(size), show(name)};
    });
    table.add("piGetSystemDatum", plain(piGetSystemDatum));
}

void registerExports(CallTable& table) {
    table.add("piWriteCSV", [](const CallWords& words) {
        expectWords(words, 2);
        const std::string path = native(textWord(words, 1));
        // The path is kept in a variable so that its characters outlive the call. Comparing after
        // the conversion makes no difference, as the letters of null are the same in both
        // encodings; that word passes a null pointer in place of a path.
        piWriteCSV(static_cast<short>(intWord(words, 0)), path == "null" ? nullptr : path.c_str());
        return CallAnswer{};
    });
    table.add("piGetAsciiExportMask", withText(piGetAsciiExportMask));
    table.add("piGetEvtExport", plain(piGetEvtExport));
    table.add("piExecuteCmd", [](const CallWords& words) {
        expectWords(words, 2);
        // Both words are converted to UTF-16 and passed as texts, so an empty word arrives as an
        // empty text and null as the word itself.
        return resultOf(show(piExecuteCmd(platform::utf8ToUtf16(textWord(words, 0)),
                                            platform::utf8ToUtf16(textWord(words, 1)))));
    });
    // The page is a picture of the size of the default print window, saved as PNG.
    table.add("piPrint", [](const CallWords& words) {
        expectWords(words, 2);
        platform::BitmapResult page = platform::Bitmap::create(750, 550);
        {
            // The inner block ends the life of the drawing context before savePng reads the
            // bitmap, so the page is saved after drawing on it is over.
            platform::Dc dc(page.bitmap);
            piPrint(dc, textWord(words, 0).c_str());
        }
        const platform::SaveResult saved = page.bitmap.savePng(textWord(words, 1));
        // The result column is "-" whether or not the page was saved. The outcome is in the out
        // value: the given path when the file was written, otherwise the error text, both in
        // quotes.
        return CallAnswer{"-", saved.ok() ? show(textWord(words, 1)) : show(saved.error)};
    });
    table.add("piIsSurfacePrintSelected", plain(piIsSurfacePrintSelected));
    table.add("piOpenGrSurface", plain(piOpenGrSurface));
    table.add("piUserAboutbox", plain(piUserAboutbox));
    table.add("piUserVersDynMbox", plain(piUserVersDynMbox));
}

// The level and language setters deduce their integer type from the export, and the text exports
// accept null as a word for a null pointer. piGetSpecTxt has its own lambda because it returns a
// number and fills a text.
void registerAccessAndLanguages(CallTable& table) {
    table.add("piSetPwdLevel", withInt(piSetPwdLevel));
    table.add("piGetPwdLevel", plain(piGetPwdLevel));
    table.add("piTestPwdLevel", withInt(piTestPwdLevel));
    table.add("piGetPwdLevelMenuItem", withText(piGetPwdLevelMenuItem));
    table.add("piGetParDownloadPwdLevel", plain(piGetParDownloadPwdLevel));
    table.add("piGetParUploadPwdLevel", plain(piGetParUploadPwdLevel));
    table.add("piSetLanguage", withInt(piSetLanguage));
    table.add("piGetLanguage", plain(piGetLanguage));
    table.add("piSetVisLanguage", withText(piSetVisLanguage));
    table.add("piGetSpecTxt", [](const CallWords& words) {
        expectWords(words, 0);
        std::u16string names;
        // The export returns the position and fills names, which can hold characters beyond
        // Windows-1252 and is therefore shown through the UTF-16 overload.
        const short position = piGetSpecTxt(names);
        return CallAnswer{show(position), show(names)};
    });
    table.add("piGetLanguageNum", plain(piGetLanguageNum));
    table.add("piGetDlgText", withText(piGetDlgText));
    table.add("piLanguageText", withText(piLanguageText));
    table.add("pi_c2w", withText(pi_c2w));
    table.add("piKatakanaReplace", withInt(piKatakanaReplace));
}

void registerRuntimeState(CallTable& table) {
    table.add("piOnOpenLinearProt", plain(piOnOpenLinearProt));
    table.add("piOnOpenTaskview", plain(piOnOpenTaskview));
    table.add("piTestModusChangeRequest", plain(piTestModusChangeRequest));
    table.add("piGetMultinumCursorid", plain(piGetMultinumCursorid));
    table.add("piGetMultinumCursorpos", plain(piGetMultinumCursorpos));
    table.add("piSetBurstMode", withInt(piSetBurstMode));
    table.add("piSetRecordingActive", withInt(piSetRecordingActive));
    table.add("piSetPreviewOpen", withInt(piSetPreviewOpen));
    table.add("piTogglePseudoDiagflag", plain(piTogglePseudoDiagflag));
    table.add("piIsForceModeActive", plain(piIsForceModeActive));
    table.add("piIsProtokollRunning", plain(piIsProtokollRunning));
    table.add("piSetProtokollState", withInt(piSetProtokollState));
    table.add("piSetOnlineStatus", withInt(piSetOnlineStatus));
    table.add("piIsCursorModeActive", plain(piIsCursorModeActive));
    table.add("piToggleCursorMode", plain(piToggleCursorMode));
    table.add("piGetVMNumUpdateall", plain(piGetVMNumUpdateall));
    table.add("piSetVMNumUpdateall", withInt<void, bool>(piSetVMNumUpdateall));
    table.add("piIsRecorderInit", plain(piIsRecorderInit));
    table.add("piGetBurstTime", plain(piGetBurstTime));
    table.add("piGetBurstGraTime", plain(piGetBurstGraTime));
    table.add("piGetBurstConfig", [](const CallWords& words) {
        expectWords(words, 0);
        void* config = nullptr;
        piGetBurstConfig(&config);
        // Tells whether the export set the pointer and not its value, since an address can differ
        // from one run to the next and would make two outputs differ.
        return CallAnswer{"-", config ? "set" : "null"};
    });
    table.add("piGetLinProtElemSingInstName", plain(piGetLinProtElemSingInstName));
    table.add("piGetLinearAct", plain(piGetLinearAct));
    table.add("piGetBezugstext", plain(piGetBezugstext));
    table.add("piGetDesctext", [](const CallWords& words) {
        expectWords(words, 0);
        std::u16string description;
        // The kind is the result and the description the out value; the call comes first because
        // it fills the text.
        const short kind = piGetDesctext(description);
        return CallAnswer{show(kind), show(description)};
    });
    table.add("piGetUnittext", plain(piGetUnittext));
    table.add("piGetLinearDatum", plain(piGetLinearDatum));
    table.add("piGetLinearDaten", [](const CallWords& words) {
        // One name serves two overloads of the export, and the second word chooses between them.
        // "5 3" calls the form that fills three strings for index 5, while "5" alone calls the
        // form that returns one text. The word is compared as text, so "03" does not select the
        // first form.
        if (words.size() == 2 && words[1] == "3") {
            std::string first;
            std::string second;
            std::string third;
            piGetLinearDaten(static_cast<short>(intWord(words, 0)), first, second, third);
            return CallAnswer{"-", show(first) + " " + show(second) + " " + show(third)};
        }
        // Reached by every other combination, so two words with a second one other than 3 meet the
        // check for exactly one word.
        expectWords(words, 1);
        return resultOf(show(piGetLinearDaten(static_cast<short>(intWord(words, 0)))));
    });
    table.add("piAddLinearDaten", [](const CallWords& words) {
        expectWords(words, 2);
        // Both texts are passed as they were given, without native and without a meaning for null.
        piAddLinearDaten(textWord(words, 0).c_str(), textWord(words, 1).c_str());
        return CallAnswer{};
    });
    table.add("piDelLinearDaten", plain(piDelLinearDaten));
    table.add("piSaveLinearDaten", plain(piSaveLinearDaten));
    table.add("piLoadLinearDaten", plain(piLoadLinearDaten));
    table.add("piClearElement", plain(piClearElement));
}

} // namespace

// Fills the table group by group without calling an export. The handlers hold nothing but copied
// function pointers, so the table may outlive this call. A new export belongs in the group it
// fits, with a helper where its signature allows one.
void registerServiceCalls(CallTable& table) {
    registerRates(table);
    registerOptions(table);
    registerProject(table);
    registerElements(table);
    registerExports(table);
    registerAccessAndLanguages(table);
    registerRuntimeState(table);
}
