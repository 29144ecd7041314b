// The names of a module: for people (titles, documentation), as C identifiers of the generated
// controller code, and as prefixes of assign strings and element index names.

#include "lumeno/model/Modul.h"

#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ModulDef.h"
#include "platform/Codec.h"

#include <algorithm>
#include <vector>

namespace {

void noteCNameLength(std::size_t length) {
    int16_t& longest = runModel().longestCName;
    longest = static_cast<int16_t>(std::max<std::size_t>(static_cast<std::size_t>(longest), length));
}

std::string_view cutName(std::string_view name) {
    const SystemSettings* settings = systemSettingsIfAny();
    const int16_t length = settings ? settings->nameLength : int16_t{5};
    return length < 0 ? name : name.substr(0, static_cast<std::size_t>(length));
}

} // namespace

std::string cutToNameLength(std::string_view name) {
    return std::string(cutName(name));
}

std::u16string Modul::getFullName(int16_t kind) {
    if (kind != 3 && kind != 4 && kind != 5) {
        return platform::windows1252ToUtf16(getDisplayName());
    }
    if (kind == 4) {
        // A debug view stands for the module it belongs to.
        Modul* m = this;
        while (m->outer_ && m->getInfo() == u"Module View") {
            m = m->outer_;
        }
        if (m->getDisplayName() == "Root") {
            return m->getInfo();
        }
        return m->isDebugView ? std::u16string() : m->getDesc();
    }
    // Joined from the top down, each part copied once: a module thousands of levels deep asks for
    // its name for every element it writes.
    std::vector<Modul*> chain;
    for (Modul* m = this; m; m = m->outer_) {
        chain.push_back(m);
    }
    std::u16string name;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        Modul* m = *at;
        const bool inner = m->outer_ != nullptr;
        if (kind == 5) {
            if (inner) {
                name += u'.';
            }
            name += platform::windows1252ToUtf16(m->getDisplayName());
            continue;
        }
        if (inner && !m->isDebugView) {
            name += u'.';
        }
        if (inner && name.empty() && m->getInfo() == u"Module View") {
            // A debug view stands for the module it belongs to: the name so far is that module's.
            continue;
        }
        if (m->getDisplayName() == "Root") {
            name += m->getInfo();
        } else if (!m->isDebugView) {
            name += m->getDesc();
        }
    }
    return name;
}

std::string Modul::getFullNameNarrow(int16_t kind) {
    return platform::utf16ToWindows1252(getFullName(kind));
}

int16_t Modul::buildCName(std::string& buffer) {
    if (outer_) {
        outer_->buildCName(buffer);
    }
    joinOwnCName(buffer, outer_ != nullptr);
    return static_cast<int16_t>(buffer.size());
}

void Modul::joinOwnCName(std::string& buffer, bool hasOuter) {
    if (hasOuter) {
        if (buffer == "Root") {
            buffer.clear();
        } else {
            buffer += '_';
        }
    }
    // A base instance's name is made by the emission, not written in the model, where no one could
    // shorten it: it stands whole, so that two base definitions whose names share their first NL
    // characters do not give one C name.
    buffer += virtualBase != 0 ? std::string_view(getDisplayName()) : cutName(getDisplayName());
    noteCNameLength(buffer.size());
}

std::string Modul::buildCNameString() {
    std::string name;
    buildCName(name);
    return name;
}

std::string Modul::getShortCName() {
    const std::string name = buildCNameString();
    const std::size_t last = name.rfind('_');
    return last == std::string::npos ? name : name.substr(last + 1);
}

std::string Modul::buildArrayCName() {
    std::string name;
    if (outer_) {
        name = outer_->buildCNameString();
        if (name == "Root") {
            name.clear();
        } else {
            name += outer_->arraySize >= 2 ? "[0]." : "_";
        }
    }
    name += cutToNameLength(getDisplayName());
    noteCNameLength(name.size());
    return name;
}

int16_t Modul::buildIndexNamePrefix(std::string& buffer) {
    int16_t depth = 0;
    if (outer_) {
        depth = static_cast<int16_t>(outer_->buildIndexNamePrefix(buffer) + 1);
        if (buffer == "Root") {
            buffer.clear();
        } else if (!buffer.empty()) {
            buffer += '_';
        }
    }
    buffer += cutToNameLength(getDisplayName());
    // The settings keep EI at 0 when DP asks for index names without one of its own.
    const SystemSettings* settings = systemSettingsIfAny();
    const int16_t leftOut = settings ? settings->elementIndexMode : int16_t{-1};
    if (leftOut >= depth) {
        buffer.clear();
    }
    return depth;
}

std::string Modul::getIndexNamePrefix() {
    std::string prefix;
    buildIndexNamePrefix(prefix);
    return prefix;
}

std::string Modul::buildPathName(int16_t length) {
    std::string path;
    if (length > 0 && outer_) {
        path = outer_->buildPathName(length);
        if (!path.empty()) {
            path += '_';
        }
    }
    path += cutToNameLength(getDisplayName());
    if (getDisplayName() == "Root") {
        path.clear();
    }
    return path;
}

std::string Modul::getElementMemberPath(std::string_view name) {
    std::string inner;
    if (findOwnElement(name)) {
        inner = name;
    } else {
        for (Modul* child = firstChild_.get(); child && inner.empty(); child = child->next_.get()) {
            if (child->arraySize > 0) {
                inner = child->getElementMemberPath(name);
            }
        }
    }
    if (inner.empty()) {
        return inner;
    }
    std::string path = getDisplayName();
    if (smType == 3) {
        path += "[Index_" + buildCNameString() + "]";
    } else if (arraySize > 1) {
        path += "[0]";
    }
    return path + "." + inner;
}

std::string Modul::getPointerPath() {
    if (outer_ && outer_->liesInModulPointer()) {
        return outer_->getPointerPath() + "_" + getDisplayName();
    }
    if (smType == 3 && outer_ && definition_) {
        std::string name;
        const Modul* first = definition_->getFirstListedInstance(name);
        return first ? first->getDisplayName() : std::string();
    }
    return std::string();
}
