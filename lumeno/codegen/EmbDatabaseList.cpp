/*
 * Spreads database elements over a chain of numbered lists and joins their finished table rows. An
 * element is formatted once for each list its mask selects, and counting and writing start at the
 * list they are called on, so the head must be used to reach the whole chain.
 */
#include "lumeno/codegen/EmbDatabaseList.h"

std::unique_ptr<EmbDatabaseList> EmbDatabaseList::makeChain() {
    std::unique_ptr<EmbDatabaseList> head;
    // Each new list takes the chain built so far as its successor, so the one made last, number 9,
    // becomes the head.
    for (int number = 1; number <= listCount; ++number) {
        head = std::make_unique<EmbDatabaseList>(number, std::move(head));
    }
    return head;
}

EmbDatabaseList::EmbDatabaseList(int number, std::unique_ptr<EmbDatabaseList> next)
    : number_(number), next_(std::move(next)) {}

EmbDatabaseList::~EmbDatabaseList() {
    // Detaching the successors in a loop avoids one nested destructor call per list.
    std::unique_ptr<EmbDatabaseList> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

void EmbDatabaseList::addElement(int16_t mask, std::string_view address, uint16_t index) {
    const auto bits = static_cast<uint16_t>(mask);
    for (EmbDatabaseList* list = this; list; list = list->next_.get()) {
        // A mask of 5 has bits 0 and 2 set, so the row goes into lists 3 and 1.
        if ((bits & (1U << (list->number_ - 1))) == 0) {
            continue;
        }
        list->rows_ += "\t\t{(CElement QL_MROM*)";
        list->rows_ += address;
        list->rows_ += ", " + std::to_string(list->number_) + ", " + std::to_string(index) + "},\r\n";
        ++list->count_;
    }
}

int32_t EmbDatabaseList::countAll() const {
    int32_t count = 0;
    for (const EmbDatabaseList* list = this; list; list = list->next_.get()) {
        count += list->count_;
    }
    return count;
}

std::string EmbDatabaseList::writeAll() const {
    std::string text;
    for (const EmbDatabaseList* list = this; list; list = list->next_.get()) {
        text += list->rows_;
    }
    return text;
}
