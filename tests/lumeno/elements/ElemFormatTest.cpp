#include "lumeno/elements/ElemFormat.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The fields that differ from those of a fresh ElemFormat, as "KEY=[value]" in the order of the
// fields, separated by blanks.
std::string changed(const ElemFormat& f) {
    const ElemFormat d;
    std::string out;
    auto add = [&out](const char* key, const std::string& value) {
        out += (out.empty() ? "" : " ") + std::string(key) + "=[" + value + "]";
    };
    auto text = [&add](const char* key, const std::string& value, const std::string& initial) {
        if (value != initial) {
            add(key, value);
        }
    };
    auto number = [&add](const char* key, int32_t value, int32_t initial) {
        if (value != initial) {
            add(key, std::to_string(value));
        }
    };
    text("IS", f.getIsText(), d.getIsText());
    text("LV", f.getLvText(), d.getLvText());
    text("HV", f.getHvText(), d.getHvText());
    text("LA", f.getLaText(), d.getLaText());
    text("HA", f.getHaText(), d.getHaText());
    text("SV", platform::utf16ToUtf8(f.getSvText()), platform::utf16ToUtf8(d.getSvText()));
    number("PL", f.getPwdLevel(), d.getPwdLevel());
    number("DL", f.getDocLevel(), d.getDocLevel());
    number("EV", f.getEv(), d.getEv());
    number("RA", f.getRa(), d.getRa());
    number("RR", f.getRr(), d.getRr());
    number("RT", f.getRt(), d.getRt());
    text("EI", f.getEiText(), d.getEiText());
    number("EX", f.getExportFlag(), d.getExportFlag());
    return out;
}

constexpr const char* context = "MODULDEF/ELEMENT Name Speed";

std::string line(const std::string& text) {
    return std::string("[COMMON]\t") + context + "\t" + text + "\r\n";
}

class ElemFormatTest : public RunTest {
protected:
    // Each case in a run of its own: the error handler sends a line only once per run.
    std::vector<std::string> parsed(const std::u16string& text, std::string& fields) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        lineSink->clear();
        ElemFormat format;
        format.parseFormatString(text, context);
        fields = changed(format);
        return lineSink->toolLines;
    }
};

TEST_F(ElemFormatTest, GrammarOfKeysAndValues) {
    const std::u16string long150(150, u'7');
    const std::string cut99(99, '7');
    struct Case {
        std::u16string text;
        std::string fields; // as changed() gives them
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {u"", "", {}},
        {u"   \t ", "", {}},
        {u"SV=5, PL=3", "SV=[5] PL=[3]", {}},
        {u"  SV = 5 ,PL= 3  ", "SV=[5] PL=[3]", {}},
        // Quotes and braces hold blanks and commas, and are kept.
        {u"SV=\"a, b\", DL=1", "SV=[\"a, b\"] DL=[1]", {}},
        {u"SV={1,2,3} EX=1", "SV=[{1,2,3}] EX=[1]", {}},
        {u"SV=\"x y\"", "SV=[\"x y\"]", {}},
        {u"SV={a b}z,PL=2", "SV=[{a b}z] PL=[2]", {}},
        // A comma before a digit is a number's decimal comma, or joins numbers the element refuses;
        // a key begins with a letter.
        {u"SV=1,5", "SV=[1,5]", {}},
        {u"SV=-1,25,PL=2", "SV=[-1,25] PL=[2]", {}},
        {u"SV=1,5,7 DL=1", "SV=[1,5,7] DL=[1]", {}},
        {u"SV=1, 5", "SV=[1]", {line("Unknown token 5 in formatstring")}},
        // A quote that is never closed leaves the plain value; the rest is read as the next key.
        {u"SV=\"a b", "SV=[\"a]", {line("Unknown token b in formatstring")}},
        {u"PL=5,,, DL=2", "PL=[5] DL=[2]", {}},
        {u"PL=5 , , ,DL=2,", "PL=[5] DL=[2]", {}},
        {u"RA=-12,RR=+7,RT=500,EV=1,EX=1", "EV=[1] RA=[-12] RR=[7] RT=[500] EX=[1]", {}},
        // Integers: the leading digits count, none give 0.
        {u"PL=abc DL=3x", "PL=[0] DL=[3]", {}},
        {u"PL=", "PL=[0]", {}},
        {u"LV=$Min,HV=100,LA=5,HA=95", "LV=[$Min] HV=[100] LA=[5] HA=[95]", {}},
        {u"IS=Run", "IS=[Run]", {}},
        {u"IS=", "", {}},
        {u"HV=" + long150, "HV=[" + cut99 + "]", {}},
        {u"LA=" + long150, "LA=[" + cut99 + "]", {}},
        {u"IS=" + long150, "IS=[" + cut99 + "]", {}},
        // Range texts are narrowed to the code page; a character it lacks becomes '?'.
        {u"LV=\u00E4\u0131\u20AC", "LV=[\xE4?\x80]", {}},
        {u"LV=", "", {line("Formatstring: LV is wrong")}},
        {u"HV=,LV=2", "LV=[2]", {line("Formatstring: HV is wrong")}},
        {u"LA=, HA=", "", {line("Formatstring: LA is wrong"), line("Formatstring: HA is wrong")}},
        {u"EI=\"Pump 1\",PL=1", "PL=[1] EI=[Pump 1]", {}},
        {u"EI=\"\"", "", {line("Formatstring: EI is wrong")}},
        // Without its quotes the value still loses its first and last character.
        {u"EI=abc", "EI=[b]", {line("Formatstring: EI is wrong")}},
        {u"EI=\"abc", "EI=[ab]", {line("Formatstring: EI is wrong")}},
        {u"EI=", "", {line("Formatstring: EI is wrong")}},
        {u"XX=1", "", {line("Unknown token XX in formatstring")}},
        {u"XX=1,PL=4,pl=2",
         "PL=[4]",
         {line("Unknown token XX in formatstring"), line("Unknown token pl in formatstring")}},
        {u"Q", "", {line("Unknown token Q in formatstring")}},
        // The key is the first two characters and the value follows the first "=" of the rest.
        {u"PLX=3", "PL=[3]", {}},
        {u"EX PL=3", "EX=[3]", {}},
        {u"PL4", "PL=[0]", {}},
        {u"DL=1,DL=2", "DL=[2]", {}},
        // The 16-bit keys keep the low 16 bits.
        {u"PL=65537", "PL=[1]", {}},
    };
    for (const Case& c : cases) {
        std::string fields;
        const std::vector<std::string> lines = parsed(c.text, fields);
        EXPECT_EQ(fields, c.fields) << platform::utf16ToUtf8(c.text);
        EXPECT_EQ(lines, c.lines) << platform::utf16ToUtf8(c.text);
    }
}

TEST_F(ElemFormatTest, ParsingAgainChangesOnlyTheKeysGiven) {
    ElemFormat format;
    format.parseFormatString(u"SV=1, PL=3, LV=0, EI=\"a\"", context);
    format.parseFormatString(u"PL=5, LV=", context);
    EXPECT_EQ(changed(format), "LV=[0] SV=[1] PL=[5] EI=[a]");
}

TEST_F(ElemFormatTest, UnknownKeyIsReportedInTheSystemLanguage) {
    errHandler().setSystemLanguage(1);
    ElemFormat format;
    format.parseFormatString(u"ZZ=1", context);
    errHandler().setSystemLanguage(0);
    format.parseFormatString(u"YY=1", context);
    ASSERT_EQ(lineSink->toolLines.size(), 2u);
    EXPECT_EQ(lineSink->toolLines[0], line("Unknown token ZZ in formatstring"));
    EXPECT_EQ(lineSink->toolLines[1], line("Unbekanntes K\xFCrzel YY im Formatstring"));
    EXPECT_EQ(errHandler().getErrorCount(), 2);
}

} // namespace
