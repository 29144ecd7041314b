#pragma once

// A template file of numbered sections from which generated texts are filled ("statmach.txt",
// "java.txt"). The file is read once, when the object is made; a missing or unusable template is
// logged and reported, and the run goes on without it.

#include <cstddef>
#include <string>

class MakeConstTxt {
public:
    // Reads the file from the project folder. It is taken only when it holds at least one byte and
    // is shorter than maxTemplateLength; otherwise the template stays empty.
    explicit MakeConstTxt(const char* fileName);

    bool isLoaded() const { return !template_.empty(); }
    const std::string& templateText() const { return template_; }

    static constexpr std::size_t maxTemplateLength = 10000;

private:
    std::string template_;
};
