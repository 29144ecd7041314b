#pragma once

// The documentation's element table of a test: what the elements write is kept as one text.

#include "lumeno/export/DocOutput.h"

#include <string>

class RecordingHtmlTable : public HtmlElementTable {
public:
    // The current run's table while it lives.
    RecordingHtmlTable() { docOutput().htmlTable = this; }
    ~RecordingHtmlTable() override { docOutput().htmlTable = nullptr; }
    RecordingHtmlTable(const RecordingHtmlTable&) = delete;
    RecordingHtmlTable& operator=(const RecordingHtmlTable&) = delete;

    void writeass(std::u16string_view piece) override { text += piece; }

    std::u16string text;
};
