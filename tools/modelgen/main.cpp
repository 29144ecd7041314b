// Makes a project folder with a large model file from the sample project, for measuring the
// import: modelgen --scale N --out FOLDER [--sample FOLDER] [--repeat-names N].

#include "tools/modelgen/ModelGen.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

void usage() {
    std::cerr << "usage: modelgen --scale <n> --out <folder> [--sample <project folder>] [--repeat-names <m>]\n"
                 "  makes <folder> a copy of the sample project whose modul.xml holds n times its bulk;\n"
                 "  with --repeat-names, the module definitions share m names among them;\n"
                 "  the sample is "
              << sampleProjectFolder().string() << " unless given\n";
}

} // namespace

int main(int argc, char** argv) {
    int scale = 0;
    int namesRepeatAfter = 0;
    std::filesystem::path out;
    std::filesystem::path sample = sampleProjectFolder();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view arg = argv[i];
        const std::string_view value = argv[i + 1];
        if (arg == "--scale") {
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
            if (error != std::errc() || end != value.data() + value.size()) {
                scale = 0;
            }
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--sample") {
            sample = value;
        } else if (arg == "--repeat-names") {
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), namesRepeatAfter);
            if (error != std::errc() || end != value.data() + value.size() || namesRepeatAfter < 1) {
                scale = 0;
            }
        } else {
            scale = 0;
        }
    }
    if (argc % 2 == 0 || scale < 1 || out.empty()) {
        usage();
        return 2;
    }
    const std::optional<std::uintmax_t> size = writeModelProject(out, scale, sample, namesRepeatAfter);
    if (!size) {
        std::cerr << "modelgen: cannot make \"" << out.string() << "\" from the model of \"" << sample.string()
                  << "\"\n";
        return 1;
    }
    std::cout << (out / "modul.xml").string() << ": " << *size << " bytes\n";
    return 0;
}
