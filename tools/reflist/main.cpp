#include <exception>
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
    int code = 2;
    try {
        code = reflist::Run(args, std::cin, std::cout, std::cerr);
    } catch (const std::exception& e) {
        // Anything unforeseen still ends with one line and the read-error code, not an abort.
        std::cout.flush();
        std::cerr << "reflist: " << e.what() << "\n";
        return 2;
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "reflist: cannot write standard output\n";
        return 2;
    }
    return code;
}
