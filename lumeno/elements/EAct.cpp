/*
 * Supplies the PC's time and date and the current module name as element values. The clock texts
 * are read afresh at each request, while checkChanged and setModuleName count changes, by which a
 * field knows when to redraw.
 */
#include "lumeno/elements/EAct.h"

#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

ActualValueElement::ActualValueElement(ElementDef* definition) : Element(definition, nullptr) {}

int ActualClockElement::markChanged() {
    changed_ = 1;
    return 1;
}

int ActualClockElement::checkChanged() {
    const platform::LocalTime now = platform::clock().localTime();
    // Only equality matters, so any count that gives each second of the calendar its own number
    // will do; this one needs no calendar arithmetic.
    const int64_t day = (int64_t{now.year} * 13 + now.month) * 32 + now.day;
    const int64_t stamp = ((day * 24 + now.hour) * 60 + now.minute) * 60 + now.second;
    // changed_ starts at 1, so the first call answers 1. A mark made by markChanged is used up by
    // the next call, even if the second changed as well.
    const int answer = stamp != clockStamp_ || changed_ != 0 ? 1 : 0;
    clockStamp_ = stamp;
    changed_ = 0;
    changes_ += answer;
    return answer;
}

void EActModName::setModuleName(std::u16string name) {
    if (name != moduleName_) {
        moduleName_ = std::move(name);
        ++changes_;
    }
}

std::u16string EActTime::getValueText(int) {
    const platform::LocalTime now = platform::clock().localTime();
    return platform::windows1252ToUtf16(platform::formatC("%02d:%02d:%02d", now.hour, now.minute, now.second));
}

std::u16string EActDate::getValueText(int) {
    const platform::LocalTime now = platform::clock().localTime();
    return platform::windows1252ToUtf16(platform::formatC("%02d.%02d.%04d", now.day, now.month, now.year));
}
