// Module and element references as surfaces, formats and code write them, in any bytes: each line
// is looked up from every module of a small tree (an array, a module pointer, global data) in all
// the ways the model resolves references. None of it may hang or read outside its text.

#include "FuzzTarget.h"

#include "lumeno/model/Modul.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::bytesOf(data, size);
    fuzz::FuzzRun run;

    Modul root("Root", nullptr);
    std::vector<Modul*> modules{&root};
    auto add = [&modules](Modul& outer, const std::string& name, int16_t arraySize, int16_t smType) {
        Modul* m = outer.appendChild(std::make_unique<Modul>(name, &outer));
        m->arraySize = arraySize;
        m->smType = smType;
        m->appendElement(std::make_unique<Element>("v", 2, nullptr));
        modules.push_back(m);
        return m;
    };
    root.appendElement(std::make_unique<Element>("i", 2, nullptr));
    add(root, "A", 2, 0);
    Modul* second = add(root, "A2", 2, 0);
    add(*second, "B", 1, 0);
    Modul* pointer = add(root, "P", 1, 3);
    add(*pointer, "Q", 1, 0);
    add(root, "G", 0, 0);

    while (!text.empty()) {
        const std::string line(fuzz::nextLine(text));
        for (Modul* m : modules) {
            Modul* owner = nullptr;
            int16_t found = 0;
            std::string path;
            m->findModulByPath(line);
            m->findModulByName(line, &found);
            m->findArrayInstance(line);
            m->findElementRef(line);
            m->findElementRefIndexed(line, &owner, "fuzz");
            m->findElementRefAtRuntime(line, &owner);
            m->findElementInTree(line);
            m->findElementPath(line, &path);
            m->getRefOwnerSmType(line);
            m->findLinkTarget(line);
            m->flagElementsInText(line, 0x10, "fuzz");
            m->getElementMemberPath(line);
        }
    }
    return 0;
}
