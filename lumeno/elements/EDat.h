#pragma once

// A calendar date, held as a DateValue (year << 16 | (month - 1) << 8 | (day - 1)) and shown as
// "dd.mm.yyyy", or "dd.mm.yy" when the template's Type is 0.

#include "lumeno/elements/TimeDateElement.h"

#include <cstdint>
#include <memory>
#include <string>

class DDat;

class EDat : public TimeDateElement {
public:
    // The element tables' documentation rows.
    void writeHtmlDoc(const std::string& location) override;
    EDat(DDat* device, ElementDef* definition, std::unique_ptr<Assign> assign);

    // Reads SV as a date (a list of dates for an array element, the last one counting) into the
    // value, "01.01.2000" when neither SV nor the template gives one; a text that is no date is
    // reported and the value stays as it was.
    void setStdVal() override;
    std::string getInputMask() override;
    int getElemType() const override { return 5; }
    // The record of the element-index meta table.
    std::string writeDescTableRow(const std::string& name) override;
    // Its record, binary description, initial value, members and CONST_ define in the controller
    // export (EStrConst.cpp).
    void writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int instanceIndex) override;

    bool hasLongYear() const { return mode_ != 0; }

protected:
    std::string formatValue(int32_t value) const override;
    bool parseValue(std::string_view text, int32_t& value) const override;

private:
    uint8_t mode_ = 0;
};
