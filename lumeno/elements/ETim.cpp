/*
 * Supplies what TimeDateElement needs for times: the fallback text, the input mask and the
 * conversion both ways between text and value.
 */
#include "lumeno/elements/ETim.h"

#include "lumeno/elements/DTim.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/TimeTexts.h"
#include "lumeno/run/PackedDateTime.h"

// Without a device the default text is empty and the type 0, which gives the mask "WW:WW".
ETim::ETim(DTim* device, ElementDef* definition, std::unique_ptr<Assign> assign)
    : TimeDateElement(definition, std::move(assign), device ? device->defaultText : std::string(),
                      &SystemSettings::rtcTimeElement),
      timeType_(device ? device->type : int16_t{0}) {}

void ETim::setStdVal() {
    readStdValue("00:00");
}

std::string ETim::getInputMask() {
    switch (timeType_) {
    case 0:
        return "WW:WW";
    case 1:
        return "WW:WW:WW";
    default:
        return "WW:WW:WW.WW";
    }
}

std::string ETim::formatValue(int32_t value) const {
    return formatTimeOfDay(value, timeType_);
}

// timeType_ is not passed on, so a text is read the same way whatever the mask.
bool ETim::parseValue(std::string_view text, int32_t& value) const {
    return parseTimeText(text, 0, value);
}
