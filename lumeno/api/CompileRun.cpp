/*
 * Switches a factory to writing target files and module tables, and stores the XML export and the
 * project command runner as steps for it to call later.
 */
#include "lumeno/api/CompileRun.h"

#include "lumeno/api/ProjectCommand.h"
#include "lumeno/import/Factory.h"
#include "lumeno/xmlexport/ModelXmlExport.h"

void equipCompileRun(Factory& factory) {
    factory.writesTargetFiles = true;
    factory.writesModuleTables = true;
    factory.compileSteps.exportModelXml = runModelXmlExport;
    factory.compileSteps.runCommand = [](const std::filesystem::path& folder, const std::vector<std::string>& words,
                                         uint32_t waitMs) { return runProjectCommand(folder, words, waitMs); };
}
