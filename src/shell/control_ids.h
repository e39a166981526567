#pragma once
// Control identifiers of the program's windows. The GUI tests drive the
// windows through these, so they are part of the program's contract.

namespace kestrine::ids {

// Start form (Form1).
inline constexpr int kStartCommand1 = 1101;  // "Start"
inline constexpr int kStartCommand2 = 1102;  // "Update"
inline constexpr int kStartCommand3 = 1103;  // "Exit"
inline constexpr int kStartLabel1 = 1111;    // instructions
inline constexpr int kStartLabel2 = 1112;    // by-line
inline constexpr int kStartLabel3 = 1113;    // program version

}  // namespace kestrine::ids
