#pragma once

// The system elements whose values the PC supplies rather than the controller: the PC's time and
// date, the name of the current module, and the current data and configuration file. Surfaces and
// equations reach them as ActTime, ActDate, ActModName, ActDataFile and ActConfFile. They have no
// limits, no standard value, no place in the controller image and no generated data.

#include "lumeno/elements/Element.h"

#include <cstdint>
#include <string>

// What the five share: no unit, four signed bytes, size class 4, no assign.
class ActualValueElement : public Element {
public:
    std::u16string getShownValueText(int mode) override { return getValueText(mode); }
    std::u16string getUnit(int /*brackets*/) override { return {}; }
    int16_t getByteSize() const override { return 4; }
    int isSigned() const override { return 1; }
    int getSizeClass() override { return 4; }
    // The PC supplies the value: the controller gets no constant of it, and the name of the
    // constant last written stays what a table points to.
    void writeCConst(CodeWriter* /*writer*/, std::string& /*buffer*/, int /*a*/, int /*b*/) override {}

protected:
    // `definition` may be null.
    explicit ActualValueElement(ElementDef* definition);
};

// The PC's time or date, read from the clock at every request. Its shown value never changes, so
// a field that shows it asks checkChanged on every refresh and compares the count of changes with
// the count it drew last: every field of the clock then redraws once per second, not only the
// first that asked.
class ActualClockElement : public ActualValueElement {
public:
    // The next checkChanged answers 1. Answers 1.
    int markChanged();
    // 1 when the clock's second is not the one of the last call, or after markChanged; else 0.
    int checkChanged();
    // How often checkChanged has answered 1.
    int64_t changeCount() const { return changes_; }

protected:
    using ActualValueElement::ActualValueElement;

private:
    // The second of the last checkChanged; 0 before the first.
    int64_t clockStamp_ = 0;
    int16_t changed_ = 1;
    int64_t changes_ = 0;
};

class EActTime : public ActualClockElement {
public:
    explicit EActTime(ElementDef* definition) : ActualClockElement(definition) {}

    std::string getInputMask() override { return "XX.XX.XX"; }
    // "hh:mm:ss" of the PC's local time.
    std::u16string getValueText(int mode) override;
    int getElemType() const override { return 7; }
};

class EActDate : public ActualClockElement {
public:
    explicit EActDate(ElementDef* definition) : ActualClockElement(definition) {}

    std::string getInputMask() override { return "XX.XX.XXXX"; }
    // "dd.mm.yyyy" of the PC's local date.
    std::u16string getValueText(int mode) override;
    int getElemType() const override { return 6; }
};

// The name of the module whose surface is current, as the views report it.
class EActModName : public ActualValueElement {
public:
    explicit EActModName(ElementDef* definition) : ActualValueElement(definition) {}

    void setModuleName(std::u16string name);
    // How often the name changed: a field that shows it redraws when the count moves, as its
    // shown value never does.
    int64_t changeCount() const { return changes_; }

    std::string getInputMask() override { return "ABC"; }
    std::u16string getValueText(int /*mode*/) override { return moduleName_; }
    int getElemType() const override { return 10; }

private:
    std::u16string moduleName_;
    int64_t changes_ = 0;
};

// Stand-ins for the current data file: the element answers fixed texts.
class EActDataFile : public ActualValueElement {
public:
    explicit EActDataFile(ElementDef* definition) : ActualValueElement(definition) {}

    std::string getInputMask() override { return "ABC"; }
    std::u16string getValueText(int /*mode*/) override { return u"ActDataFile"; }
    std::u16string getShownValueText(int /*mode*/) override { return u"ActDataFileV"; }
    int getElemType() const override { return 9; }
};

// Stand-ins for the current configuration file: the element answers fixed texts.
class EActConfFile : public ActualValueElement {
public:
    explicit EActConfFile(ElementDef* definition) : ActualValueElement(definition) {}

    std::string getInputMask() override { return "ABC"; }
    std::u16string getValueText(int /*mode*/) override { return u"ActConfFile"; }
    std::u16string getShownValueText(int /*mode*/) override { return u"ActConfFileV"; }
    int getElemType() const override { return 8; }
};
