// Placeholders while the value and text operations are written; removed with them.
#include "lumeno/elements/ENum.h"

void ENum::setStdVal() {}
void ENum::getCType(std::string& out) { out = "long"; }
std::string ENum::getEditMaskA() const { return {}; }
std::string ENum::getEditMaskB() const { return {}; }
// Stores the number as given, with no rounding or range check. readFromImage calls this first,
// then shifts value_ into previousValue_ and compares it with the number held before, so value_
// must be up to date on return.
void ENum::setValue(double x) { value_ = x; }
double ENum::getValue() { return value_; }
double ENum::getHistoryValue(int) { return value_; }
// The shown number is kept apart from the current one: readFromImage changes value_ but leaves
// shownValue_, which follows only with this copy. For a local element putValue sets both itself.
void ENum::updateShownValue() { shownValue_ = value_; }
double ENum::getShownValueClamped() { return shownValue_; }
int ENum::getLimitState() { return 1; }
double ENum::normalize(double) { return 0.0; }
bool ENum::fitsStep(int, int16_t) { return true; }
void ENum::setYZoomIndex(int index) { yZoomIndex_ = index; }
void ENum::setYOffset(float offset) { yOffset_ = offset; }
// The argument is ignored here and in getUnitLang, so both give the same stored unit for every
// call.
std::u16string ENum::getUnit(int) { return unit_; }
std::u16string ENum::getUnitLang(int, int) { return unit_; }
std::u16string ENum::formatValue(double, int, int, int) { return {}; }
std::u16string ENum::getValueText(int) { return {}; }
std::u16string ENum::getShownValueText(int) { return {}; }
std::u16string ENum::getShownValueHexText(int) { return {}; }
std::string ENum::getLowText() { return {}; }
std::string ENum::getHighText() { return {}; }
std::string ENum::getRangeText(int) { return {}; }
std::u16string ENum::getStdValueText() { return {}; }
std::string ENum::getValueInfoText() { return {}; }
std::string ENum::getStdValueDocText() { return {}; }
std::string ENum::formatWithUnit(double) { return {}; }
std::string ENum::getTextAtFraction(double, int) { return {}; }
std::string ENum::getInputMask() { return {}; }
int16_t ENum::textToRaw(std::u16string_view) const { return 0; }
std::string ENum::getSummary() { return {}; }
void ENum::appendResolution(std::string&) const {}
