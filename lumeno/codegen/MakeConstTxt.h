#pragma once

// A template file of numbered sections from which generated texts are filled ("statmach.txt",
// "java.txt"). The file is read once, when the object is made; a missing or unusable template is
// logged and reported, and the run goes on without it: every section then comes out empty.
//
// A section begins with "###<number>"; its text starts after that token and the blanks and line
// breaks behind it, and runs to the next "#". Inside it "$<k>" stands for field k of the argument
// text, whose fields are separated by commas.

#include <cstddef>
#include <string>
#include <string_view>

class MakeConstTxt {
public:
    // Reads the file from the output folder, else the project folder, else the tool folder, so a
    // project may bring its own template and otherwise gets the one that came with the program.
    // It is taken only when it holds at least one byte and is shorter than maxTemplateLength;
    // otherwise the template stays empty.
    explicit MakeConstTxt(const char* fileName);

    bool isLoaded() const { return !template_.empty(); }
    const std::string& templateText() const { return template_; }

    // The text of section `number` with its placeholders filled from `arguments`; empty when the
    // template has no such section.
    std::string section(int number, std::string_view arguments) const;

    static constexpr std::size_t maxTemplateLength = 10000;

private:
    std::string template_;
};
