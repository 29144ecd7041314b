/*
 * Shows a packed date as text and reads it back; the mode picked at construction sets the length
 * of the year.
 */
#include "lumeno/elements/EDat.h"

#include "lumeno/elements/DDat.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/run/PackedDateTime.h"

// Only the low byte of the type counts: 0x0100 gives mode 0, the two-digit year.
EDat::EDat(DDat* device, ElementDef* definition, std::unique_ptr<Assign> assign)
    : TimeDateElement(definition, std::move(assign), device ? device->defaultText : std::string(),
                      &SystemSettings::rtcDateElement),
      mode_(device ? static_cast<uint8_t>(device->type & 0xFF) : uint8_t{0}) {}

void EDat::setStdVal() {
    if (const std::optional<int32_t> value = readStdValue("01.01.2000")) {
        setValue(*value);
    }
}

std::string EDat::getInputMask() {
    return hasLongYear() ? "WW.WW.WWWW" : "WW.WW.WW";
}

std::string EDat::formatValue(int32_t value) const {
    return formatPackedDate(value, hasLongYear());
}

// The mode is not passed on, so it shapes only the output.
bool EDat::parseValue(std::string_view text, int32_t& value) const {
    return parseDateText(text, value);
}
