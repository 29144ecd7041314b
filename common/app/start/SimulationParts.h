#pragma once

// The set-up's simulation panel and simulated clock as parts of the main frame.

#include "common/app/frame/FrameServices.h"
#include "common/app/state/SettingsAccess.h"

class CLang;

std::unique_ptr<SimPanelSeam> makeSimPanelPart(wxWindow* parent, SettingsAccess& settings, const CLang& menuTexts);
std::unique_ptr<SimClockSeam> makeSimClockPart(wxWindow* parent, const CLang& menuTexts);
