// Model texts in the comments of the generated C: whatever they hold, the comment ends where the
// generator ends it, on the line it ends it, and holds nothing the compilation reads as its own.

#include "lumeno/codegen/CommentText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommentText, WhatWouldEndOrOpenACommentOrJoinALineIsParted) {
    struct Case {
        std::string text;
        std::string line;  // commentLineText
        std::string block; // commentBlockText with " * "
    };
    const Case cases[] = {
        {"Pumpenstation, 5 \x80 je Liter", "Pumpenstation, 5 \x80 je Liter", "Pumpenstation, 5 \x80 je Liter"},
        {"a */ b /* c", "a * / b / * c", "a * / b / * c"},
        {"*/*/", "* / * /", "* / * /"},
        {"one\r\ntwo\nthree\rfour", "one two three four", "one\r\n * two\r\n * three\r\n * four"},
        {"C:\\data\\", "C:\\data\\.", "C:\\data\\."},
        {"end \\ \r\nnext\\\t", "end \\  next\\\t.", "end \\ .\r\n * next\\\t."},
        {"why?\?/ and ?\?= ?\?!", "why?\? / and ?\? = ?\? !", "why?\? / and ?\? = ?\? !"},
        {"mail @@@ there @@", "mail @@ @ there @@", "mail @@ @ there @@"},
        {"#if 0 #endif #define", "# if 0 # endif #define", "# if 0 # endif #define"},
        {std::string("bell\x07nul") + '\0' + "mark\x01" + "tab\t", "bell nul mark tab\t", "bell nul mark tab\t"},
        {"\x80\x81\x8D\x8F\x90\x9D\x9F", "\x80?????\x9F", "\x80?????\x9F"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(commentLineText(c.text), c.line);
        EXPECT_EQ(commentBlockText(c.text, " * "), c.block);
    }
}

} // namespace
