#pragma once

// The user functions 8 and 9 of an action icon hand the icon's remark to the desktop: 8 opens it
// as a file of the project folder with the program the desktop has for it, 9 writes a mail to it
// as an address. The remark is model text, so it only ever travels as one argument of the opener,
// never through a shell.

#include <cstdint>
#include <string>
#include <string_view>

// Opens the remark for user function 8 or 9; other numbers do nothing and answer true. False,
// after run-time message 10001 naming the remark, when the remark is empty, names no file of the
// project folder, or the opener does not start.
bool openUserFunctionTarget(int32_t functionNumber, const std::string& remark);

// "mailto:" and the address in UTF-8 with every byte but the unreserved characters and "@"
// percent-encoded, so that no character of the address is read as a part of the URI's syntax.
std::string mailtoUri(std::string_view address);
