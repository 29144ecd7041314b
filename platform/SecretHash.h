#pragma once

// Salted, deliberately slow hashes of secrets that the program must recognise but never recover
// (the level passwords): yescrypt through the system's crypt library, in its text form
// ("$y$..."), which a settings file holds on one line.

#include <string>
#include <string_view>

namespace platform {

// A new hash of `secret` under fresh random salt; empty when the system could not make one.
std::string hashSecret(std::string_view secret);

// Whether `secret` gives `hash`. False for anything that is not a hash of this form and cost.
bool secretMatches(std::string_view secret, std::string_view hash);

} // namespace platform
