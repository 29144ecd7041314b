/*
 * Checks how references in the format text of a numeric element are resolved against a module
 * tree, and what is reported when that fails. The fixture builds the tree and makeNum supplies the
 * element; resolveFormatRefs then binds the named element or leaves a line in lineSink. One test
 * takes single references from a table, the other looks at use flags and at a chain of elements.
 */
#include "lumeno/model/Modul.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A module with Temp (no definition), Other (a definition of another template) and an array
// A, A2 of v; the element under test stands outside it and looks its references up from it.
class ENumFormatRefs : public NumericElementTest {
protected:
    ENumFormatRefs() {
        temp = modul.appendElement(std::make_unique<Element>("Temp", 2, nullptr));
        NumShape otherShape;
        otherShape.name = "Other";
        // makeNum belongs to the base class, which is already constructed when this body runs.
        // Other can be found by name but still does not serve as a bound, which gives the warning
        // 209 below.
        other = modul.appendElement(std::make_unique<Element>(makeNum(otherShape).getDefinition(), nullptr));
        for (const char* name : {"A", "A2"}) {
            Modul* a = modul.appendChild(std::make_unique<Modul>(name, &modul));
            a->arraySize = 2;
            a->appendElement(std::make_unique<Element>("v", 2, nullptr));
        }
    }

    Modul modul{"Root", nullptr};
    Element* temp = nullptr;
    Element* other = nullptr;
};

TEST_F(ENumFormatRefs, RangeReferencesBindOrAreReported) {
    struct Case {
        std::u16string format;
        bool lowBound;  // to Temp
        bool highBound; // to Temp
        int message;    // 0: none
        std::string argument;
        bool warning;
    };
    const Case cases[] = {
        {u"LV=$Temp", true, false, 0, "", false},         {u"HV=$Temp", false, true, 0, "", false},
        {u"LV=$Ghost", false, false, 100, "ENum", false}, {u"HV=$Ghost", false, false, 101, "ENum", false},
        {u"HV=$A[q].v", false, false, 210, "HV", false},  {u"LV=$Other", false, false, 209, "LV=$Other", true},
        {u"SV=$Ghost", false, false, 40, "", false},      {u"SV=$A[q].v", false, false, 210, "SV", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16ToUtf8(c.format));
        // Emptied for each case, since both checks below look at the collected lines and would
        // otherwise see those of earlier rows.
        lineSink->toolLines.clear();
        NumShape shape;
        shape.format = c.format;
        ENum& num = makeNum(shape);
        num.resolveFormatRefs(&modul);
        // False says just that the bound is not Temp; a null pointer satisfies it too.
        EXPECT_EQ(num.getLvElement() == temp, c.lowBound);
        EXPECT_EQ(num.getHvElement() == temp, c.highBound);
        if (c.message == 0) {
            EXPECT_TRUE(lineSink->toolLines.empty());
        } else {
            const std::string line = (c.warning ? "w: " : "") + errHandler().formatMessage(c.message, c.argument);
            EXPECT_TRUE(reported(line)) << line;
        }
    }
}

TEST_F(ENumFormatRefs, ElementsNamedByTheFormatAreMarkedUsedAlongTheChain) {
    NumShape shape;
    shape.format = u"SV=$Temp";
    ENum& first = makeNum(shape);
    first.resolveFormatRefs(&modul);
    EXPECT_EQ(temp->getUseFlags(), 0x10);
    // With the sink empty here, the report checked at the end can come from the second module
    // alone.
    EXPECT_TRUE(lineSink->toolLines.empty());

    // Called on the first element, the whole chain answers.
    Modul owner{"Root", nullptr};
    Element* chainTemp = owner.appendElement(std::make_unique<Element>("Temp", 2, nullptr));
    Element* second = owner.appendElement(std::make_unique<Element>("Second", 2, nullptr));
    second->setSvText(u"$Temp");
    Element* third = owner.appendElement(std::make_unique<Element>("Third", 2, nullptr));
    third->setSvText(u"$Ghost");
    // Second marks Temp and Third's missing target yields the message, so the two results together
    // show that the walk goes on past an element that resolved.
    owner.getFirstElement()->resolveFormatRefs(&owner);
    EXPECT_EQ(chainTemp->getUseFlags(), 0x10);
    EXPECT_TRUE(reported("Standardwert fehlt (SV=..)"));
}

} // namespace
