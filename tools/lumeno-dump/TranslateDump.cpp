/*
 * Reads a whole file, runs it through the user code translator with a resolver for its references,
 * and puts the result in place by way of a temporary file. Success is judged by the error
 * handler's count before and after, so a written file and a false result can go together.
 */
#include "TranslateDump.h"

#include "lumeno/codegen/UserCodeTranslator.h"
#include "lumeno/model/ReferenceResolver.h"
#include "lumeno/plugin/ErrHandler.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

bool translateUserCode(const std::filesystem::path& in, const std::filesystem::path& out) {
    std::error_code error;
    std::ifstream input(in, std::ios::binary);
    if (!input || std::filesystem::is_directory(in, error)) {
        std::cerr << "lumeno-dump: \"" << in.string() << "\" could not be read\n";
        return false;
    }
    const std::string code{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    // The count covers the whole run, so only the difference tells whether this translation
    // failed.
    const int errorsBefore = errHandler().getErrorCount();
    ReferenceResolver references;
    UserCodeTranslator translator;
    translator.setModel(&references);
    translator.addCode(code);
    translator.translateSwitch();

    // Written beside the target and moved into place, so that no half file stands there.
    std::filesystem::path partial = out;
    partial += ".part";
    {
        std::ofstream output(partial, std::ios::binary | std::ios::trunc);
        output.write(translator.code().data(), static_cast<std::streamsize>(translator.code().size()));
        // Closed before the test, so that a failure to write out the last buffered bytes is
        // noticed too.
        output.close();
        if (!output) {
            std::filesystem::remove(partial, error);
            std::cerr << "lumeno-dump: \"" << out.string() << "\" could not be written\n";
            return false;
        }
    }
    std::filesystem::rename(partial, out, error);
    if (error) {
        std::filesystem::remove(partial, error);
        std::cerr << "lumeno-dump: \"" << out.string() << "\" could not be written\n";
        return false;
    }
    return errHandler().getErrorCount() == errorsBefore;
}
