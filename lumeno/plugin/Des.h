#pragma once

// The Data Encryption Standard in electronic-codebook mode: every 8-byte block is enciphered on its
// own under the same key, with no chaining. The main program keeps its mail settings enciphered
// this way, and model files may be stored enciphered, so the results must be the standard's bit
// for bit.

#include <array>
#include <cstddef>
#include <span>

// The 64-bit key, first byte most significant; the parity bit of each byte is ignored.
using DesKey = std::array<unsigned char, 8>;

// Both operations treat the first `length` bytes of `buffer` as whole blocks: a last incomplete
// block is first filled up with zero bytes, which therefore lie behind `length` and must fit into
// the buffer. They answer false and leave the buffer untouched when they do not.
bool desEncipherBuffer(std::span<char> buffer, std::size_t length, const DesKey& key);
bool desDecipherBuffer(std::span<char> buffer, std::size_t length, const DesKey& key);
