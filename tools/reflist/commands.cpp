#include "commands.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "md5.h"
#include "reflist/line_scrambler.h"
#include "reflist/reference_list.h"

namespace reflist {
namespace {

constexpr const char* kUsage =
    "usage: reflist COMMAND [ARGS]\n"
    "Makes and checks the program's reference list (reflist.dll).\n"
    "\n"
    "commands:\n"
    "  make [--version N] FILE...  print the plain lines for sample files: a version line,\n"
    "                              then a size entry and an MD5 digest entry per file\n"
    "  encode [PLAIN]              scramble plain lines (one per line, from PLAIN or standard\n"
    "                              input) into the stored form, CR LF after each\n"
    "  decode [LIST]               unscramble a stored list into plain lines\n"
    "  check LIST                  load LIST by the program's rules; exit 0 when usable\n"
    "\n"
    "'reflist COMMAND --help' tells more about one command.\n"
    "example: reflist make --version 12 a.exe b.dll | reflist encode > reflist.dll\n";

constexpr const char* kMakeHelp =
    "usage: reflist make [--version N] FILE...\n"
    "Prints, one per line, the version line '/N' (N defaults to 1), then for each FILE\n"
    "the size entry '*LENGTH' and the digest entry '~MD5' (32 hexadecimal digits).\n";
constexpr const char* kEncodeHelp =
    "usage: reflist encode [PLAIN]\n"
    "Reads plain lines (LF or CR LF ends a line) from PLAIN or standard input and writes\n"
    "their scrambled form, each followed by CR LF. A line whose scrambled form could not\n"
    "be read back (it would hold a CR, a LF or a NUL, or a code above 255), and an empty\n"
    "line, are refused: "
    "nothing is written and the exit code is 1.\n";
constexpr const char* kDecodeHelp =
    "usage: reflist decode [LIST]\n"
    "Reads a stored list from LIST or standard input and prints its plain lines, one per\n"
    "line. A line that cannot be unscrambled ends the command with exit code 1.\n";
constexpr const char* kCheckHelp =
    "usage: reflist check LIST\n"
    "Loads LIST the way the program does and says whether it is usable, and if not, why.\n"
    "Exit code 0: usable; 1: the program would refuse it; 2: bad arguments.\n";

bool WantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The input of encode/decode: the named file, or standard input.
bool Input(const std::vector<std::string>& rest, std::istream& in, std::ostream& err, std::string& bytes) {
    if (rest.size() > 1) {
        err << "reflist: too many arguments (see --help)\n";
        return false;
    }
    if (rest.empty()) {
        bytes = ReadAll(in);
        return true;
    }
    if (!ReadFile(rest[0], bytes)) {
        err << "reflist: cannot read " << rest[0] << "\n";
        return false;
    }
    return true;
}

int Make(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err) {
    long long version = 1;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--version") {
            if (i + 1 >= rest.size()) {
                err << "reflist make: --version needs a number\n";
                return 2;
            }
            std::istringstream number(rest[++i]);
            if (!(number >> version) || !number.eof() || version < 0 || version > 2147483647) {
                err << "reflist make: --version takes a whole number from 0 to 2147483647, not '" << rest[i]
                    << "'\n";
                return 2;
            }
        } else {
            files.push_back(rest[i]);
        }
    }
    if (files.empty()) {
        err << "reflist make: name at least one sample file (see --help)\n";
        return 2;
    }
    std::string lines = "/" + std::to_string(version) + "\n";
    for (const auto& path : files) {
        std::string bytes;
        if (!ReadFile(path, bytes)) {
            err << "reflist make: cannot read " << path << "\n";
            return 2;
        }
        lines += "*" + std::to_string(bytes.size()) + "\n";
        lines += "~" + Md5Hex(bytes) + "\n";
    }
    out << lines;
    return 0;
}

int Encode(const std::string& bytes, std::ostream& out, std::ostream& err) {
    std::string stored;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            // Stored, it would be an empty line, which makes the whole list unreadable.
            err << "reflist encode: line " << lineNumber << " is empty and cannot be stored\n";
            return 1;
        }
        const kestrine::EncodedLine encoded = kestrine::EncodeReferenceLine(line);
        if (!encoded.ok) {
            err << "reflist encode: line " << lineNumber << " ('" << line << "') cannot be stored: " << encoded.error
                << "\n";
            return 1;
        }
        stored += encoded.line + "\r\n";
    }
    out << stored;
    return 0;
}

int Decode(const std::string& bytes, std::ostream& out, std::ostream& err) {
    std::string plain;
    bool ok = true;
    // The program's own line rule, so decode splits a list exactly as it loads.
    kestrine::ForEachListLine(bytes, [&](std::string_view line, std::size_t lineNumber) {
        const auto decoded = kestrine::DecodeReferenceLine(line);
        if (!decoded) {
            err << "reflist decode: line " << lineNumber << " cannot be unscrambled (a code falls below zero)\n";
            return ok = false;
        }
        plain += *decoded + "\n";
        return true;
    });
    if (!ok) return 1;
    out << plain;
    return 0;
}

int Check(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err) {
    if (rest.size() != 1) {
        err << "reflist check: name one list file (see --help)\n";
        return 2;
    }
    std::string bytes;
    std::ifstream probe(rest[0], std::ios::binary);
    if (!probe) {
        out << rest[0] << ": not usable: " << kestrine::DescribeListProblem(kestrine::ListProblem::Missing, 0) << "\n";
        return 1;
    }
    probe.close();
    if (!ReadFile(rest[0], bytes)) {
        out << rest[0] << ": not usable: " << kestrine::DescribeListProblem(kestrine::ListProblem::Unreadable, 0)
            << "\n";
        return 1;
    }
    const kestrine::ParsedReferenceList parsed = kestrine::ParseReferenceList(bytes);
    if (parsed.problem != kestrine::ListProblem::None) {
        out << rest[0] << ": not usable: " << kestrine::DescribeListProblem(parsed.problem, parsed.lineNumber)
            << "\n";
        return 1;
    }
    out << rest[0] << ": usable: ";
    if (parsed.content.version)
        out << "list number " << *parsed.content.version;
    else
        out << "no version line (the program keeps its previous list number)";
    out << ", " << parsed.content.sizes.size() << " size entries, " << parsed.content.digests.size()
        << " digest entries\n";
    return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const bool help = WantsHelp(rest);
    std::string bytes;
    if (command == "make") {
        if (help) return (out << kMakeHelp), 0;
        return Make(rest, out, err);
    }
    if (command == "encode") {
        if (help) return (out << kEncodeHelp), 0;
        if (!Input(rest, in, err, bytes)) return 2;
        return Encode(bytes, out, err);
    }
    if (command == "decode") {
        if (help) return (out << kDecodeHelp), 0;
        if (!Input(rest, in, err, bytes)) return 2;
        return Decode(bytes, out, err);
    }
    if (command == "check") {
        if (help) return (out << kCheckHelp), 0;
        return Check(rest, out, err);
    }
    err << "reflist: unknown command '" << command << "' (see reflist --help)\n";
    return 2;
}

}  // namespace reflist
