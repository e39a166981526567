#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "commands.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // Lists are bytes: no CR LF translation on the way in or out.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = reflist::Run(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
