#pragma once
// The two code offsets of the reference-list line scrambler. The program reads
// lists with them and the reflist tool writes lists with them, so both include
// this one header; changing a value makes every existing list unreadable.
namespace kestrine {
inline constexpr int kFirstCodeOffset = 5;
inline constexpr int kSecondCodeOffset = 3;
}  // namespace kestrine
