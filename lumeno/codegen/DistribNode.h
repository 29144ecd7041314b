#pragma once

// The communication distribution of an export: the elements of each communication group (a letter
// "a" to "z", or a burst group "B1" to "B9", "C1" to "C9"), kept apart by the kind of their assign,
// and the target files distrib.h and distrib.c that copy a group's values into a structure of its
// own and back. The design compilation fills a list from the module tree after each export, writes
// it and lets it go, so every export writes its own pair of files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Element;
class ExportFile;

// One group: a communication type with one assign kind, and its members in the order they were
// added. The groups form a chain in which each owns the ones after it.
class DistribNode {
public:
    // The kind of the inputs, outputs, flags and process data, which share one group per type.
    static constexpr int16_t burstBlock = -10;

    struct Member {
        // The C access name: the module's C name, "_" and the element's name (the element's name
        // alone at the root module; inside an independent module with "__Global[<instance>].").
        std::string name;
        std::string cType;
        // The member's own assign type in a folded group, else 0.
        int16_t memberType = 0;
        // The row of its IO table; -1 without one, which leaves the input or output uncopied.
        int16_t channel = 0;
        // A text or an array, which the copy functions do not copy.
        bool valueArray = false;
        // False for an element of an independent module whose global structure declares no member
        // for it: there is no value for the copy functions to reach by name.
        bool stored = true;
    };

    DistribNode(std::string comType, int16_t kind, Member first);
    // Frees the chain behind it one group at a time, so a long chain does not recurse.
    ~DistribNode();
    DistribNode(const DistribNode&) = delete;
    DistribNode& operator=(const DistribNode&) = delete;

    // This group or the first one after it of that type and kind; null when none.
    DistribNode* find(std::string_view comType, int16_t kind);
    // Appends the member when type and kind are this group's; answers whether it did.
    bool addEntry(std::string_view comType, int16_t kind, Member member);
    // This group's declarations into the header and its copy functions into the source, then the
    // same of the groups after it. A null source takes nothing.
    void writeFiles(ExportFile* header, ExportFile* source) const;

    const std::string& comType() const { return comType_; }
    int16_t kind() const { return kind_; }
    const std::vector<Member>& members() const { return members_; }
    const DistribNode* next() const { return next_.get(); }

    // "Parameter" for 1, "Burstblock" for the folded kinds, else the kind's number.
    static std::string kindLabel(int16_t kind);

private:
    friend class DistribList;

    std::string header() const;
    std::string source() const;

    std::unique_ptr<DistribNode> next_;
    std::string comType_;
    int16_t kind_;
    std::vector<Member> members_;
};

// The groups of one export, the newest first.
class DistribList {
public:
    // Enters the element under the communication type: system data stay out; inputs, outputs,
    // flags and process data join the type's one folded group with their own type kept; every
    // other assign type is a kind of its own. A group not there yet goes in front. Nothing without
    // an element. A text or an array value (`valueArray`), and a value that is not `stored` where
    // the copy would reach it by name, get their member but no copy, which is reported at `place`,
    // where the element is defined (empty: the place of the model's settings); so does an input or
    // output without a row of its own (`channel` -1) in the IO tables.
    void addDistribEntry(std::string_view comType, int16_t assignType, std::string name, const Element* element,
                         int16_t channel, std::string cType, bool valueArray = false, bool stored = true,
                         std::string_view place = {});
    // Writes distrib.h and distrib.c into the output folder. A file that cannot be made or written
    // is reported (-31 with its name) and answers false; without distrib.h neither is made, without
    // distrib.c the header holds its guard alone.
    bool writeDistribFiles() const;
    // Lets every group go.
    void freeDistribList() { head_.reset(); }

    // The newest group; null when there is none.
    const DistribNode* first() const { return head_.get(); }

private:
    std::unique_ptr<DistribNode> head_;
};
