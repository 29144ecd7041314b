// The elements' rows in the Java export: each kind goes to its own sections, numbers name their
// place by their offset or, on an analog channel, by the channel struct.lst gives them.

#include "lumeno/codegen/JavaExport.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ETim.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps each row with the kind it was handed over as.
class RowRecorder : public JavaExport {
public:
    std::vector<std::string> rows;

    void addRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void addArc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void addCircle(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void addPicture(std::string_view, std::string_view) override {}
    void setLastObject(std::string_view) override {}
    std::string getLastObject() const override { return "null"; }
    void addNumberElement(std::string_view line) override { rows.push_back("number " + std::string(line)); }
    void addBinaryElement(std::string_view line) override { rows.push_back("binary " + std::string(line)); }
    void addStringElement(std::string_view line) override { rows.push_back("string " + std::string(line)); }
    void addTimeElement(std::string_view line) override { rows.push_back("time " + std::string(line)); }
    void addDateElement(std::string_view line) override { rows.push_back("date " + std::string(line)); }
};

class ElementJavaRows : public NumericElementTest {};

TEST_F(ElementJavaRows, EachKindGivesItsRowToItsSections) {
    struct Case {
        int16_t assignType;
        int16_t offset;
        std::string listed;
        std::string row;
    };
    // An analog input, output and counter are placed by their channel; a parameter by its offset.
    const Case cases[] = {
        {8, 40, "12,0.1", "number e_7, 12, 0, 8, -5.500, 100.000"},
        {9, 40, "3", "number e_7, 3, 0, 9, -5.500, 100.000"},
        {10, 40, "", "number e_7, , 0, 10, -5.500, 100.000"},
        {1, 40, "12,0.1", "number e_7, 40, 0, 1, -5.500, 100.000"},
    };
    for (const Case& c : cases) {
        NumShape shape;
        shape.low = -5.5;
        shape.assignType = c.assignType;
        ENum& number = makeNum(shape);
        number.getAssign()->setDataOffset(c.offset);
        number.setVisNumber(7);
        number.setStructListText(c.listed);
        RowRecorder recorder;
        number.writeSummaryLine(&recorder);
        EXPECT_EQ(recorder.rows, std::vector<std::string>{c.row}) << c.assignType;
    }

    ElementDef def;
    ETim& time = keep(std::make_unique<ETim>(nullptr, &def, std::make_unique<Assign>(1)));
    EDat& date = keep(std::make_unique<EDat>(nullptr, &def, std::make_unique<Assign>(1)));
    time.getAssign()->setDataOffset(8);
    time.setVisNumber(2);
    time.setStructListText("8");
    date.getAssign()->setDataOffset(12);
    date.setVisNumber(3);
    date.setStructListText("12");
    RowRecorder recorder;
    time.writeSummaryLine(&recorder);
    date.writeSummaryLine(&recorder);
    EXPECT_EQ(recorder.rows, (std::vector<std::string>{"time e_2, 8, 8", "date e_3, 12, 12"}));
    // Without an exporter there is nobody to hand the row to.
    time.writeSummaryLine(nullptr);
}

} // namespace
