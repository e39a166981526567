#pragma once
// The reflist tool's commands, apart from main() so tests can run them.
#include <iosfwd>
#include <string>
#include <vector>

namespace reflist {

// Exit codes: 0 done (or list usable), 1 refused input or unusable list,
// 2 bad arguments or a file that cannot be read.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace reflist
