#pragma once

// Functions of the plug-in library that the main program calls around the start of a run: the
// job of the run (one call per command-line switch, before piInitPlugIn), the project path of the
// command line, the cipher of its settings files, and the arithmetic of packed time stamps.

#include "interfaces/Export.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Each sets one bit of the plug-in's mode word; calling one twice changes nothing.
// Visualise, simulate and PC application first tell the simulation library the visualisation language.
LUMENO_API void piCmdVISUALIZE();
LUMENO_API void piCmdSIMULATE();
LUMENO_API void piCmdNOEMB();
// A non-empty language code becomes the documentation language; an empty one (or null) changes
// no language.
LUMENO_API void piCmdEXPORTHTML(const char* language);
LUMENO_API void piCmdEXPORTQHTML(const char* language);
LUMENO_API void piCmdEXPORTCTR();
LUMENO_API void piCmdEXPORTJPG();
LUMENO_API void piCmdEXPORTJAVA();
LUMENO_API void piCmdEXPORTXML();
LUMENO_API void piCmdIMPORTXML();
LUMENO_API void piCmdREC_FILE();
LUMENO_API void piCmdNOSTATUS();

// The project path of the command line ("/P="); null empties it.
LUMENO_API void piSetCmdPath(const char* path);

// DES in ECB mode under the first 8 bytes of `key`, in place over the first `length` bytes of
// `buffer`; a last incomplete block is first filled up with zero bytes. piEncode then writes a
// zero byte behind the last block (at buffer[length] for a length that is a multiple of 8). They
// answer false, and leave the buffer untouched, when the key is shorter than 8 bytes or the
// padded blocks (and piEncode's zero byte) do not fit into the buffer.
LUMENO_API bool piEncode(std::span<char> buffer, std::size_t length, std::string_view key);
LUMENO_API bool piDecode(std::span<char> buffer, std::size_t length, std::string_view key);

// Time stamps as the plug-in computes them: milliseconds since 1 January 1980 from the time of
// day and the packed date (year << 16 | month << 8 | day), and back.
LUMENO_API int64_t piPacked2int64(int32_t milliseconds, int32_t packedDate);
LUMENO_API void piInt642Packed(int64_t stamp, int32_t& milliseconds, int32_t& packedDate);
