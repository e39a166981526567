#pragma once
// MD5 (RFC 1321), for the list maker only: the program itself hashes with
// the system's cryptographic provider.
#include <string>
#include <string_view>

namespace reflist {

// The digest as 32 hexadecimal digits in capitals.
std::string Md5Hex(std::string_view data);

}  // namespace reflist
