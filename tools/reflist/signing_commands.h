#pragma once
// keygen, sign and verify: the maker's signature over a list file.
#include <iosfwd>
#include <string>
#include <vector>

namespace reflist {

extern const char* const kKeygenHelp;
extern const char* const kSignHelp;
extern const char* const kVerifyHelp;

int Keygen(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err);
int Sign(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err);
int Verify(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err);

}  // namespace reflist
