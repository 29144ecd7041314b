#pragma once

// The value interface's questions to the plug-in library, answered through the library's exports.

#include "common/CCommInterface.h"

// The library exports none of these answers yet, so each answers as the plug-in does while no
// system module is loaded: no forced types, no burst configuration, no versions, the arrays and
// values handed in unchanged, no message of the project's own.
class PlugInCommAnswers : public CommPlugInAnswers {
public:
    void getParamCheck(int32_t& version, int32_t& deviceId) override;
    int16_t getElemForcedTyp(const std::string& path) override;
    bool hasBurstConfig() override;
    void setOnlineStatus(int16_t state) override;
    int16_t getParameterUpdateTime() override;
    void getProjectVersions(std::array<int16_t, 20>& versions) override;
    int16_t userVersDynMbox() override;
    void setDelWindowStates() override;
};
