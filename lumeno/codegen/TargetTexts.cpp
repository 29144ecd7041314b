// The writer's text operations beyond the plain cached add: arrays of subtexts, lookups that may
// add, further entries of stored texts and the run-time's own texts.

#include "lumeno/codegen/CodeWriter.h"

#include "lumeno/codegen/TargetTextTable.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace {

// "Pump" and 3 give "Pump_3", the key under which addTextArray looks for a subtext.
std::u16string numberedKey(std::u16string_view key, int n) {
    std::u16string numbered(key);
    numbered += u'_' + platform::windows1252ToUtf16(std::to_string(n));
    return numbered;
}

// A text that could not be stored becomes entry 0, so callers never see the -1.
uint32_t entryIndex(int32_t index) {
    return index == TargetTextTable::invalidIndex ? 0 : static_cast<uint32_t>(index);
}

} // namespace

// Goes straight to the tables without the cache, so the same key inserted twice takes two entries.
// `offsets` is null or has a slot for every table of the chain.
int32_t CodeWriter::insertText(TargetTextTable* tables, std::u16string_view key, int32_t* offsets) {
    if (!tables) {
        return TargetTextTable::invalidIndex;
    }
    // Only the target's texts name themselves in project.io.
    return tables->addText(std::u16string(key), offsets, tables == ctrTexts_.get() ? 1 : 0);
}

uint32_t CodeWriter::insertCtrText(std::u16string_view key, int32_t* offsets) {
    return entryIndex(insertText(ctrTexts_.get(), key, offsets));
}

uint32_t CodeWriter::insertDocText(std::u16string_view key, int32_t* offsets) {
    return entryIndex(insertText(docTexts_.get(), key, offsets));
}

// Takes the offsets that insertCtrText filled in and makes one more entry for the same text.
uint32_t CodeWriter::ctrTextIndex(const int32_t* offsets) {
    return ctrTexts_ ? entryIndex(ctrTexts_->addOffset(offsets)) : 0;
}

uint32_t CodeWriter::docTextIndex(const int32_t* offsets) {
    return docTexts_ ? entryIndex(docTexts_->addOffset(offsets)) : 0;
}

uint32_t CodeWriter::addTextEntry(TargetTextTable* tables, TextDictionary& cache, std::u16string_view key) {
    if (!tables) {
        return 0;
    }
    TextDictionary::Offsets offsets{};
    // A known text still gets a new entry, with the old offsets, so its bytes are not stored
    // again. Arrays need this: their entries must follow one another, which a cached index would
    // not give.
    if (cache.find(std::u16string(key), offsets) != TextDictionary::notFound) {
        return entryIndex(tables->addOffset(offsets.data()));
    }
    return addCachedText(tables, cache, key);
}

uint32_t CodeWriter::addTextArray(TargetTextTable* tables, TextDictionary& cache, std::u16string_view key) {
    if (!tables) {
        return 0;
    }
    // The array is addressed by its first entry; the subtexts come right after it.
    const uint32_t first = addTextEntry(tables, cache, key);
    const SystemSettings* settings = systemSettingsIfAny();
    const int subtexts = settings ? settings->getNumSubtexts() : 0;
    for (int i = 1; i <= subtexts; ++i) {
        const std::u16string subtext = numberedKey(key, i);
        // A subtext without a translation is filled with the main text, so that every array has
        // the same length. With 2 subtexts and no "Pump_1", the entries are "Pump", "Pump",
        // "Pump_2".
        addTextEntry(tables, cache, hasTranslation(subtext) ? std::u16string_view(subtext) : key);
    }
    return first;
}

uint32_t CodeWriter::addCtrTextArray(std::u16string_view key) {
    return addTextArray(ctrTexts_.get(), ctrCache_, key);
}

uint32_t CodeWriter::addDocTextArray(std::u16string_view key) {
    return addTextArray(docTexts_.get(), docCache_, key);
}

uint32_t CodeWriter::findCtrText(std::u16string_view key) {
    if (!ctrTexts_) {
        return 0;
    }
    TextDictionary::Offsets offsets{};
    const bool known = ctrCache_.find(std::u16string(key), offsets) != TextDictionary::notFound;
    // Without HT a text that no element brought is not the controller's to show.
    const LanguageSettings* languages = languageSettings();
    // Only a text not yet in the cache is held back; a known one gets a further entry whatever the
    // setting.
    if (!known && (!languages || languages->getHT() == 0)) {
        return 0;
    }
    return addTextEntry(ctrTexts_.get(), ctrCache_, key);
}

uint32_t CodeWriter::getCtrText(std::u16string_view key) {
    TextDictionary::Offsets offsets{};
    // Answers the existing index and adds nothing, unlike findCtrText, which makes another entry
    // even for a known text.
    if (const int32_t index = ctrCache_.find(std::u16string(key), offsets);
        ctrTexts_ && index != TextDictionary::notFound) {
        return static_cast<uint32_t>(index);
    }
    return findCtrText(key);
}

void CodeWriter::addSystemTexts() {
    LanguageTexts* store = languageTexts();
    if (!store) {
        return;
    }
    // The store keeps the position in its list, so the walk has to start with a rewind. An empty
    // key marks the end.
    store->rewindList();
    for (std::u16string key = store->nextListEntry(); !key.empty(); key = store->nextListEntry()) {
        addDocTextW(key);
        addCtrTextW(key);
    }
}

void CodeWriter::addSystemFileTexts() {
    const LanguageTexts* store = languageTexts();
    if (!store) {
        return;
    }
    // The section of the system file comes first, and "System" is the fallback. In both cases the
    // loop goes on only with further "System" sections behind the current one.
    const LanguageTexts::Section* section = store->findSection("system_l.txt");
    if (!section) {
        section = store->findSection("System");
    }
    for (; section; section = section->next() ? store->findSection("System", section->next()) : nullptr) {
        for (const auto& [key, entry] : section->texts()) {
            addDocTextW(key);
            addCtrTextW(key);
        }
    }
}

// --- The final step's texts ------------------------------------------------------------------------

void CodeWriter::addFinalTexts() {
    const SystemSettings* settings = systemSettingsIfAny();
    if (ctrTexts_) {
        addSystemTexts();
        // Missing settings count as switched on.
        if (!settings || settings->systemTexts == 1) {
            addSystemFileTexts();
        }
    }
    // 32-bit offsets are read as such only at addresses divisible by 4.
    if (format_.longLinks) {
        // The language settings and the writer's data alignment change together; without language
        // settings both stay as they are.
        if (LanguageSettings* languages = languageSettings()) {
            languages->setAlignment(4);
            format_.dataAlignment = 4;
        }
    }
}

void CodeWriter::checkTextOffsets() {
    // Long links are not subject to the 16-bit limit on indexes.
    if (format_.longLinks) {
        return;
    }
    // checkOffsetCount writes to the log, so it stands last and runs only if the other conditions
    // hold. The controller's texts are checked only with embeddedHmi, the documentation's whenever
    // they exist.
    if (ctrTexts_ && format_.embeddedHmi && ctrTexts_->checkOffsetCount()) {
        errHandler().send(
            ErrHandler::Severity::Warning,
            {ErrHandler::freeText, platform::formatC("OffsetIndex-CTR-Texte(%d) \xFC"
                                                     "berschritten. In den Settings (CTR-Feld) UU=1 setzen",
                                                     static_cast<int>(lastBlockIndex_))},
            std::string_view());
    }
    if (docTexts_ && docTexts_->checkOffsetCount()) {
        errHandler().send(ErrHandler::Severity::Warning,
                          {ErrHandler::freeText, "OffsetIndex-DOKU-Texte \xFC"
                                                 "berschritten. In den Settings (CTR-Feld) UU=1 setzen"},
                          std::string_view());
    }
}
