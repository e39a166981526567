#pragma once
// Writing a digest's bytes as text. Pure.
#include <string>
#include <string_view>

namespace kestrine {

// Each byte as two hexadecimal digits with capital letters, in order, no separators.
std::string DigestText(std::string_view digestBytes);

}  // namespace kestrine
