#pragma once

// The project's requirement planning from the REQUIREMENTDEF section: use-case diagrams with their
// use cases, each use case's scenarios and the diagram's references to sub-diagrams, each diagram
// and use case with a planning state. Nothing but the use-case listing of a controller export
// reads them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a diagram and a use case both carry.
struct UseCasePlan {
    std::string did;
    std::u16string name;
    std::string endDate;
    int16_t progState = 0;
    int16_t testState = 0;
    // A blank until the model gives one, so that an absent progress still fills its column.
    std::string progress = " ";
    std::string group = " ";

    // One of DID, Name, EndDate, PROGSTATE, TESTSTATE, ProgProgress and ProgGroup; other names
    // are ignored, and a later value replaces an earlier one.
    void setAttr(std::u16string_view attribute, std::u16string_view value);
};

struct Scenario {
    std::string did;
    std::u16string name;
    std::string reference;

    void setAttr(std::u16string_view attribute, std::u16string_view value);
};

struct UseCase : UseCasePlan {
    std::vector<Scenario> scenarios;
};

struct UseCaseDiagramRef {
    std::string did;
    std::string refName; // the name of the diagram referred to

    void setAttr(std::u16string_view attribute, std::u16string_view value);
};

struct UseCaseDiagram : UseCasePlan {
    // Where the diagram stands in the model file, for messages.
    std::string context;
    std::vector<UseCase> useCases;
    std::vector<UseCaseDiagramRef> subDiagrams;
};

// The column titles of the listing, in the documentation language.
struct UseCaseTitles {
    std::u16string diagram;
    std::u16string useCase;
    std::u16string progress;
    std::u16string endDate;
};

// The text of UseCaseDiagrams.txt without its byte-order mark: the head, then per diagram its line,
// its use cases' lines and its references' lines, separated by single line feeds. A line whose end
// date is before `today` (packed as a date text is, 0 when unknown) ends with " !!!!!"; so does a
// line whose end date does not read as a date.
std::u16string useCaseListing(const std::vector<UseCaseDiagram>& diagrams, const UseCaseTitles& titles, int32_t today);

// Writes UseCaseDiagrams.txt (UTF-16LE with a byte-order mark) into the output folder in a
// controller export whose model holds use-case diagrams; nothing otherwise. A file that cannot be
// written is dropped without a message, as the listing is only an aid for planning.
void writeUseCaseListing(const std::vector<UseCaseDiagram>& diagrams);
