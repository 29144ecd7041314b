/*
 * Maps element ids to the elements of a module tree and writes raw bytes into the element an id
 * selects. numberElements fills the map that writeValues searches, so it has to run first; an id
 * not in the map makes the write fail. Callers carry the id in a gid_vec, built on the
 * controller's one table and released through deleteGidVec.
 */
#include "tools/lumeno-view/EchoController.h"

#include "interfaces/gid_vec.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/Element.h"
#include "lumeno/elements/Utf8Decode.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"

#include <vector>

namespace {

// Beyond the ids a "struct.lst" hands out.
constexpr int32_t firstOwnId = 1 << 24;

} // namespace

EchoController::EchoController() : table_(std::make_shared<element_table>()) {}

EchoController::~EchoController() = default;

void EchoController::numberElements(Modul& root) {
    int32_t next = firstOwnId;
    // An explicit stack replaces recursion, so a long chain of siblings doesn't deepen the call
    // stack.
    std::vector<Modul*> pending{&root};
    while (!pending.empty()) {
        Modul* modul = pending.back();
        pending.pop_back();
        for (Element* e = modul->getFirstElement(); e; e = e->getNext()) {
            if (e->getAssignType() <= 0) {
                continue;
            }
            if (e->getElementId() == 0) {
                e->setElementId(next++);
            }
            // An existing id is kept, and emplace leaves the first element in place when two share
            // an id.
            elements_.emplace(e->getElementId(), e);
        }
        for (Modul* m : {modul->getFirstChild(), modul->debugView.get(), modul->getNext()}) {
            if (m) {
                pending.push_back(m);
            }
        }
    }
}

gid_vec* EchoController::createGidVec() {
    return new gid_vec(table_);
}

void EchoController::addGidVecId(gid_vec* ids, int32_t elementId) {
    ids->add(elementId);
}

void EchoController::deleteGidVec(gid_vec* ids) {
    delete ids;
}

bool EchoController::writeValues(const gid_vec& ids, std::span<const uint8_t> values) {
    if (ids.ids().size() != 1) {
        return false;
    }
    const auto found = elements_.find(ids.ids().front());
    if (found == elements_.end()) {
        return false;
    }
    Element* element = found->second;
    if (auto* text = dynamic_cast<EStr*>(element)) {
        const SystemSettings* settings = systemSettingsIfAny();
        const int16_t unicode = settings ? settings->unicode : int16_t{0};
        // One unit beyond the maximum stays zero in each branch below: a maximum of 10 gives 11
        // units, 10 of them writable.
        std::u16string wide(static_cast<std::size_t>(text->getMaxChar()) + 1, u'\0');
        if (unicode == 1) {
            // An odd last byte is dropped: 5 bytes fill two units.
            for (std::size_t i = 0; i + 1 < values.size() && i / 2 < wide.size() - 1; i += 2) {
                wide[i / 2] = platform::loadLittleEndian<uint16_t>(values.data() + i);
            }
        } else if (unicode == 2) {
            decodeUtf8(values, {wide.data(), wide.size() - 1});
        } else {
            const std::string narrow(values.begin(), values.end());
            const std::u16string decoded = platform::windows1252ToUtf16(narrow.substr(0, narrow.find('\0')));
            // Both lengths are capped alike, so the replacement never resizes the buffer.
            wide.replace(0, std::min(decoded.size(), wide.size() - 1), decoded.substr(0, wide.size() - 1));
        }
        text->setText(wide);
        valuesWritten_ = true;
        return true;
    }
    // Non-text elements take exactly eight bytes, a little-endian double, whatever their own type.
    if (values.size() != sizeof(double)) {
        return false;
    }
    element->setValue(platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(values.data())));
    valuesWritten_ = true;
    return true;
}
