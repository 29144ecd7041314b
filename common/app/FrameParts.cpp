/*
 * Fills the frame's table of services with the makers of seven parts; only the functions are
 * stored here, so no part is made until one of them is called.
 */
#include "common/app/DownloadParts.h"
#include "common/app/FrameServices.h"
#include "common/app/ServiceDialogParts.h"

FrameServices programFrameServices() {
    FrameServices services;
    // Each part sets its maker below, one line each.
    services.eventNotifier = makeEventNotifierPart;
    services.linearProt = makeLinearProtPart;
    services.taskView = makeTaskViewPart;
    services.printPreview = makePrintPreviewPart;
    services.modem = makeModemPart;
    services.protDownload = makeProtDownloadPart;
    services.parameterCommands = makeParameterCommandsPart;
    return services;
}
