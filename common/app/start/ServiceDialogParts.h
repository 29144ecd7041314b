#pragma once

// The service dialogs as the main frame reaches them: the event notifier, the linear protocol and
// task view that timer 4113 opens, the print preview and the modem dialog. Each maker builds its
// part over the application's text tables; without a bound application state it builds none.

#include "common/app/frame/FrameServices.h"

#include <memory>

class wxWindow;

std::unique_ptr<EventNotifierSeam> makeEventNotifierPart(wxWindow* parent);
std::unique_ptr<OpenedWindowSeam> makeLinearProtPart(wxWindow* parent);
std::unique_ptr<OpenedWindowSeam> makeTaskViewPart(wxWindow* parent);
std::unique_ptr<PrintPreviewSeam> makePrintPreviewPart();
std::unique_ptr<ModemSeam> makeModemPart(wxWindow* parent);
