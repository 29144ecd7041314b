#pragma once

// The descriptive texts of an energy group: what its sum and total elements are called, in which
// unit they count and how their values are converted. Its name is the place in the model where
// the group was defined, so that later reports about the group can point there.

#include <string>
#include <string_view>

class ElementInfo {
public:
    explicit ElementInfo(std::string name) : name_(std::move(name)) {}

    // Keeps "ID", "Info", "Description", "COUnit" and "COConversion", matched exactly; any other
    // attribute is not the record's and is ignored.
    void setAttribute(std::string_view attribute, std::u16string value);

    const std::string& getName() const { return name_; }
    const std::u16string& getId() const { return id_; }
    const std::u16string& getInfo() const { return info_; }
    const std::u16string& getDescription() const { return description_; }
    const std::u16string& getUnit() const { return unit_; }
    const std::u16string& getConversion() const { return conversion_; }

    // The value of the group's total element `name` after one more step: its value of index 1 plus
    // the converted `value`, where "$co" of the conversion stands for the consumption per step
    // (value / 1000 times the stimulation rate). A "$" that the conversion leaves unreplaced is
    // reported under the group's name (230) and the answer is empty.
    std::string buildConversion(std::string_view name, std::string_view value) const;

private:
    std::string name_;
    std::u16string id_;
    std::u16string info_;
    std::u16string description_;
    std::u16string unit_;
    std::u16string conversion_;
};
