// Makes a project folder with a large model file from the sample project, for measuring the
// import: modelgen --scale N --out FOLDER [--sample FOLDER] [--repeat-names N]; or one whose model
// holds every assign form, element kind and size: modelgen --all-forms hmi|plain --out FOLDER; or
// the sample grown in one shape: modelgen --grow SHAPE --count N --out FOLDER.

#include "tools/modelgen/ModelGen.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

// The program reads its command line as option and value pairs, checks the combination once, and
// then makes one project by one of three routes: a grown shape, the all-forms model or a scaled
// sample. Nothing is written before that check has passed. A refused command line prints the usage
// text and ends with 2, a project that cannot be made ends with 1, and success ends with 0 and the
// model file's path on standard output.
void usage() {
    std::cerr << "usage: modelgen --scale <n> --out <folder> [--sample <project folder>] [--repeat-names <m>]\n"
                 "  makes <folder> a copy of the sample project whose modul.xml holds n times its bulk;\n"
                 "  with --repeat-names, the module definitions share m names among them;\n"
                 "       modelgen --all-forms hmi|plain --out <folder> [--sample <project folder>]\n"
                 "  makes <folder> a project whose modul.xml holds every assign type in every form of its\n"
                 "  assign text, every element kind and size, with an embedded HMI (hmi) or without (plain);\n"
                 "       modelgen --grow instances|user-code|sequence-steps|tree-depth|submachine-chain|submachine-entry-chain|\n"
                 "                       table-lines|comment-blocks|nested-ifs --count <n>\n"
                 "                --out <folder> [--sample <project folder>]\n"
                 "  makes <folder> the sample project with n instances of one definition, n bytes of user code in\n"
                 "  one definition, n sequence steps, a module tree n deep, a chain of n sub-machines (entered\n"
                 "  through entry points in the sixth shape), n table lines, n bytes of block comments or IF\n"
                 "  nested n deep added;\n"
                 "  the sample is "
              << sampleProjectFolder().string() << " unless given\n";
}

} // namespace

int main(int argc, char** argv) {
    int scale = 0;
    int namesRepeatAfter = 0;
    std::filesystem::path out;
    std::filesystem::path sample = sampleProjectFolder();
    std::optional<AllFormsVariant> allForms;
    std::optional<GrowthShape> grow;
    long count = 0;
    bool wrong = false;
    // Stops before a last option without a value; the parity test on argc below refuses that case.
    // When an option is repeated, the later value replaces the earlier one.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view arg = argv[i];
        const std::string_view value = argv[i + 1];
        if (arg == "--scale") {
            // from_chars stops at the first character that is no digit, so the end is compared
            // too: "10x" parses as 10 but leaves end at the "x" and is refused. The lower bound is
            // checked below, as 0 must remain valid for the other forms.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
            if (error != std::errc() || end != value.data() + value.size()) {
                wrong = true;
            }
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--sample") {
            sample = value;
        } else if (arg == "--repeat-names") {
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), namesRepeatAfter);
            // 0 is refused here because the check below takes 0 to mean that the option was not
            // given.
            if (error != std::errc() || end != value.data() + value.size() || namesRepeatAfter < 1) {
                wrong = true;
            }
        } else if (arg == "--grow" && growthShapeNamed(value)) {
            // A name that is no shape fails the condition above and falls through to the last
            // branch, which marks the command line as wrong.
            grow = growthShapeNamed(value);
        } else if (arg == "--count") {
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
            if (error != std::errc() || end != value.data() + value.size() || count < 1) {
                wrong = true;
            }
        } else if (arg == "--all-forms" && (value == "hmi" || value == "plain")) {
            allForms = value == "hmi" ? AllFormsVariant::embeddedHmi : AllFormsVariant::plain;
        } else {
            wrong = true;
        }
    }
    const bool otherForm = allForms || grow;
    // The program's name makes argc odd when each option has its value: "--scale 5 --out x" gives
    // 5. A shape and a count must come together, so "--all-forms hmi --count 5" is refused.
    if (argc % 2 == 0 || wrong || out.empty() || (allForms && grow) || (grow.has_value() != (count > 0)) ||
        (otherForm ? scale != 0 || namesRepeatAfter != 0 : scale < 1)) {
        usage();
        return 2;
    }
    if (grow) {
        // A file that cannot be opened leaves the text empty, which has no root definition to
        // grow, so it ends in the message below.
        std::ifstream in(sample / "modul.xml", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::optional<std::string> model = generateGrownShape(text, *grow, count);
        // The order matters: the model is dereferenced only once it is known to exist, and without
        // one the output folder is not touched.
        if (!model || !writeProject(out, *model, sample)) {
            std::cerr << "modelgen: cannot make \"" << out.string() << "\" from the model of \"" << sample.string()
                      << "\"\n";
            return 1;
        }
        std::cout << (out / "modul.xml").string() << ": " << model->size() << " bytes\n";
        return 0;
    }
    if (allForms) {
        if (!writeAllFormsProject(out, *allForms, sample)) {
            std::cerr << "modelgen: cannot make \"" << out.string() << "\" from \"" << sample.string() << "\"\n";
            return 1;
        }
        std::cout << (out / "modul.xml").string() << "\n";
        return 0;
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
