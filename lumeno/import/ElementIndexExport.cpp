// The element-index export of a design compilation: the agreed indices are read, the elements of
// every listed module numbered and their rows collected, and the index files written; the table
// files are completed after the target's export.

#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

namespace {

// The line of the index file that lists the name last (a name listed twice takes its last line),
// counted from 1; 0 when no line does.
long lineListing(std::string_view text, std::string_view name) {
    long found = 0;
    long line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view content = text.substr(start, end - start);
        const std::size_t word = content.find_first_not_of(" \t\r");
        if (word != std::string_view::npos && content.substr(word).starts_with(name) &&
            (word + name.size() == content.size() ||
             std::string_view(" \t\r").find(content[word + name.size()]) != std::string_view::npos)) {
            found = line;
        }
        start = end + 1;
    }
    return found;
}

// Each element numbered past the tables was reported and left out; the agreed index they were
// numbered above is what leaves them no room, so its line is named once.
void reportIndicesLeftWithoutRoom() {
    const ElemIdxState& state = elemIdxState();
    const std::map<std::string, int32_t>& listed = state.registry.fileMap();
    const auto largest = std::max_element(listed.begin(), listed.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    if (state.nextFreeIndex - 1 <= ElemIdxTables::maxIndex || largest == listed.end()) {
        return;
    }
    errHandler().send(ErrHandler::Severity::Error,
                      std::string(ElemIdxRegistry::globalFileName) + " line " +
                          std::to_string(lineListing(state.registry.fileText(), largest->first)) + ": the index " +
                          std::to_string(largest->second) + " of " + largest->first + " leaves no room for " +
                          std::to_string(state.nextFreeIndex - 1 - ElemIdxTables::maxIndex) +
                          " of the elements numbered anew above it, beyond the largest index " +
                          std::to_string(ElemIdxTables::maxIndex) + " of the index tables",
                      std::string(ElemIdxRegistry::globalFileName));
}

} // namespace

void Factory::export_QLI() {
    ElemIdxState& state = elemIdxState();
    printLaufzeit("Factory::export_QLI(): 1");
    state.registry.ReadElementIndizes();
    printLaufzeit("Factory::export_QLI(): 2");
    state.registry.parseIndexFile();
    state.nextFreeIndex = state.registry.maxFileIndex() + 1;
    state.tables.openFiles();
    const bool instanceArrays = systemSettings().ukeOption != 0;
    while (!state.modules.empty()) {
        Modul* modul = state.modules.front();
        state.modules.erase(state.modules.begin());
        currentTarget = modul;
        state.tables.addModul(modul->getName(), modul->ownCtrId, instanceArrays);
        exportModulIndices(modul);
    }
    reportIndicesLeftWithoutRoom();
    printLaufzeit("Factory::export_QLI(): 5");
    state.registry.exportIndexFiles();
    collectIndexTexts();
    printLaufzeit("Factory::export_QLI(): 6");
    state.tables.writeTextFile(indexTextLanguageCount(), systemSettings().getNumSubtexts());
    currentTarget = runModel().root.get();
    printLaufzeit("QLI datentabellen exportiert");
}

void Factory::exportModulIndices(Modul* modul) {
    printLaufzeit("Factory::export_QLI(): 4");
    modul->writeElIndizes(modul->getName(), 0);
    printLaufzeit("Factory::export_QLI(): 8");
    const std::string cName = modul->buildCNameString();
    // The description stands in a comment of the tables, which the target compiles in its code page.
    std::string label = platform::utf16ToWindows1252(modul->getDesc());
    if (label.size() > 1000) {
        label.resize(1000);
    }
    ElemIdxTables& tables = elemIdxState().tables;
    tables.addModulEntry(label, cName, modul->ownCtrId);
    tables.joinLists();
}

void Factory::collectIndexTexts() {
    LanguageTexts* texts = languageTexts();
    if (!texts) {
        return;
    }
    ElemIdxTables& tables = elemIdxState().tables;
    texts->rewindList();
    for (std::u16string entry = texts->nextListEntry(); !entry.empty(); entry = texts->nextListEntry()) {
        tables.addText(platform::utf16ToWindows1252(entry), languageRow(entry));
    }
}

std::string Factory::languageRow(std::u16string_view text) {
    LanguageTexts* texts = languageTexts();
    const int16_t selected = texts ? texts->getLanguage() : 0;
    // QLI_Text.c declares every text array with one entry per language of the language file, the
    // elements' texts as much as these: a row with more entries than its array does not compile.
    const auto languages = static_cast<int16_t>(indexTextLanguageCount());
    std::string row = "\"";
    for (int16_t language = 1; language <= languages; ++language) {
        std::u16string buffer(text);
        if (texts) {
            texts->setLanguage(language);
            texts->translate(buffer, 0);
        }
        row += toCLiteralText(buffer);
        row += language < languages ? "\", \"" : "\"";
    }
    // The store's language is the view's: the row leaves it as it found it.
    if (texts) {
        texts->setLanguage(selected);
    }
    return row;
}

bool Factory::closeIndexTables() {
    ElemIdxState& state = elemIdxState();
    state.tables.writeTables(state.registry, parseExcludedRange(systemSettings().indexTablePrefix));
    return state.tables.closeFiles();
}
