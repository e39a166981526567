#pragma once
// Win32 error codes and their system texts.
#include <cstdint>
#include <string>

namespace kestrine::platform {

// The outcome of a platform call: no exceptions cross this layer.
struct Win32Result {
    bool ok = false;
    std::uint32_t error = 0;  // GetLastError() when not ok
    static Win32Result Success() { return {true, 0}; }
    static Win32Result Failure(std::uint32_t code) { return {false, code}; }
};

std::uint32_t LastError();
// The system's message for an error code, without its trailing line break.
std::wstring SystemErrorText(std::uint32_t code);

}  // namespace kestrine::platform
