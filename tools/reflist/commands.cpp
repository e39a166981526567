/*
 * Carries out the reflist commands against streams passed in by the caller and returns the exit
 * code. Run looks at the first word, answers a help request before any file is touched, and hands
 * the remaining words to the command; for encode and decode it first has Input load the bytes.
 * Encode and Decode share PlainLineRefusal, so decode prints only lines that encode would take
 * back. Make, Encode and Decode collect their result in a string and write it last, so a failure
 * leaves the output stream empty, while Check prints its warnings before its verdict.
 */
#include "commands.h"

#include <exception>
#include <iostream>
#include <iterator>
#include <sstream>

#include "list_warnings.h"
#include "md5.h"
#include "reflist/line_scrambler.h"
#include "reflist/list_file.h"
#include "signing_commands.h"
#include "tool_files.h"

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
    "  check [--strict] LIST       load LIST by the program's rules; exit 0 when usable\n"
    "  keygen PRIVATE PUBLIC       make the maker's signing key pair\n"
    "  sign --key PRIVATE LIST     write LIST.sig, the maker's signature over LIST\n"
    "  verify --pub PUBLIC LIST    check LIST.sig the way the program checks a download\n"
    "\n"
    "'reflist COMMAND --help' tells more about one command.\n"
    "example: reflist make --version 12 a.exe b.dll | reflist encode > reflist.dll\n"
    "         reflist check --strict reflist.dll && reflist sign --key maker.key reflist.dll\n";

// The tool's test expects each command's help to begin with 'usage: reflist' and the command's
// name, so keep that opening when rewording.
constexpr const char* kMakeHelp =
    "usage: reflist make [--version N] FILE...\n"
    "Prints, one per line, the version line '/N' (N defaults to 1), then for each FILE\n"
    "the size entry '*LENGTH' and the digest entry '~MD5' (32 hexadecimal digits).\n";
// The limit of 32767 stands here and in PlainLineRefusal as text, while the test itself uses
// kMaxReferenceLineLength; a change to one needs the others.
constexpr const char* kEncodeHelp =
    "usage: reflist encode [PLAIN]\n"
    "Reads plain lines (LF or CR LF ends a line) from PLAIN or standard input and writes\n"
    "their scrambled form, each followed by CR LF. A line the program would refuse is\n"
    "refused: an empty line, one longer than 32767 characters, one with none of the\n"
    "markers '/', '*' and '~', and one whose scrambled form could not be read back (it\n"
    "would hold a CR, a LF or a NUL, or a code above 255). Then nothing is written and\n"
    "the exit code is 1.\n";
constexpr const char* kDecodeHelp =
    "usage: reflist decode [LIST]\n"
    "Reads a stored list from LIST or standard input and prints its plain lines, one per\n"
    "line, so that 'reflist encode' gives the same list back. A line that cannot be\n"
    "unscrambled, or whose plain form encode could not give back (it holds a CR or LF of\n"
    "its own, or is a line the program refuses), ends the command with exit code 1.\n";
constexpr const char* kCheckHelp =
    "usage: reflist check [--strict] LIST\n"
    "Loads LIST the way the program does and says whether it is usable, and if not, why.\n"
    "It warns, naming the line, of what the program loads but can never match: a size\n"
    "entry that is not a whole number of bytes, a digest entry that is not 32\n"
    "hexadecimal digits, a list without size or without digest entries, and a lone LF\n"
    "(line breaks turned into lone LFs make the list read as one line).\n"
    "Exit code 0: usable; 1: the program would refuse it, or --strict and a warning;\n"
    "2: bad arguments or a file that cannot be read.\n";

// Every word after the command is looked at, so 'make a.exe --help' prints the help and reads
// nothing.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// The input of encode/decode: the named file, or standard input.
bool Input(const std::string& command, const std::vector<std::string>& rest, std::istream& in, std::ostream& err,
           std::string& bytes) {
    // Counted before anything is opened, so two names end with a message and neither file is read.
    if (rest.size() > 1) {
        err << "reflist " << command << ": too many arguments (see --help)\n";
        return false;
    }
    if (rest.empty()) {
        // Stream buffer iterators keep blanks and line breaks, which >> would skip. They also let
        // an exception from the buffer through, so it is caught here and reported under the
        // command's name.
        try {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            err << "reflist " << command << ": cannot read standard input\n";
            return false;
        }
        return true;
    }
    FileRead read = ReadInputFile(rest[0]);
    if (!read.ok) {
        err << "reflist " << command << ": cannot read " << rest[0] << ": " << read.why << "\n";
        return false;
    }
    bytes = std::move(read.bytes);
    return true;
}

// Why the program would refuse this plain line once stored, or nothing.
std::string PlainLineRefusal(std::string_view line) {
    // Stored, it would be an empty line, which makes the whole list unreadable.
    if (line.empty()) return "is empty and cannot be stored";
    // The reasons are worded to follow a subject, because Encode puts 'line N' before them and
    // Decode 'its plain form'.
    const kestrine::EncodedLine encoded = kestrine::EncodeReferenceLine(line);
    if (!encoded.ok) return "cannot be stored: " + encoded.error;
    // Exactly the limit still passes: '*' with 32766 digits is stored, '*' with 32767 digits is
    // refused.
    if (line.size() > kestrine::kMaxReferenceLineLength) return "is longer than 32767 characters";
    if (kestrine::ClassifyPlainLine(line).kind == kestrine::PlainLineKind::Corrupt)
        return "has none of the markers '/', '*' and '~'";
    // An empty reason means the line is accepted; both callers test for just that.
    return {};
}

// --version may stand anywhere among the files, and the last one given wins. Any other word is
// taken as a file name, and a file named twice gets its two entries twice.
int Make(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err) {
    long long version = 1;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--version") {
            if (i + 1 >= rest.size()) {
                err << "reflist make: --version needs a number\n";
                return 2;
            }
            // The increment consumes the number, so the loop does not take it for a file name.
            std::istringstream number(rest[++i]);
            // The end-of-input test refuses trailing text: '12' is read to its end, while '12a'
            // stops at the 'a' and fails. 'x1' and numbers too large for long long already fail in
            // the extraction.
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
        const FileRead read = ReadInputFile(path);
        if (!read.ok) {
            err << "reflist make: cannot read " << path << ": " << read.why << "\n";
            return 2;
        }
        // Size and digest come from the same read, so both describe the same bytes even if the
        // file changes meanwhile.
        lines += "*" + std::to_string(read.bytes.size()) + "\n";
        lines += "~" + Md5Hex(read.bytes) + "\n";
    }
    // Reached only when every file was read, so a pipe into encode never gets half a list from a
    // failed make.
    out << lines;
    return 0;
}

// Splits at LF and stops at the first refused line, whose number counts from 1.
int Encode(const std::string& bytes, std::ostream& out, std::ostream& err) {
    std::string stored;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    // A final LF adds no empty line: for '/1' and LF, pos becomes 3, the size of the input, and
    // the loop ends. An empty line further up is still seen and refused.
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        // A last line without LF runs to the end of the input; pos then passes the size and ends
        // the loop.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Only the one CR that belongs to a CR LF break is dropped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string refusal = PlainLineRefusal(line);
        if (!refusal.empty()) {
            err << "reflist encode: line " << lineNumber << " " << refusal << "\n";
            return 1;
        }
        // Encoding cannot fail here, since PlainLineRefusal has just encoded the same line and
        // found it good.
        stored += kestrine::EncodeReferenceLine(line).line + "\r\n";
    }
    out << stored;
    return 0;
}

int Decode(const std::string& bytes, std::ostream& out, std::ostream& err) {
    std::string plain;
    // Carries a failure out of the callback, whose return value goes to ForEachListLine and not to
    // this function.
    bool ok = true;
    // The program's own line rule, so decode splits a list exactly as it loads.
    kestrine::ForEachListLine(bytes, [&](std::string_view line, std::size_t lineNumber) {
        const auto decoded = kestrine::DecodeReferenceLine(line);
        if (!decoded) {
            err << "reflist decode: line " << lineNumber << " cannot be unscrambled (a code falls below zero)\n";
            return ok = false;
        }
        // Printed one per line, a CR or LF inside would split it, and encode would not give the list back.
        if (decoded->find_first_of("\r\n") != std::string::npos) {
            err << "reflist decode: line " << lineNumber
                << " decodes to text that holds a CR or LF of its own, which cannot be printed as one line\n";
            return ok = false;
        }
        // The scrambler accepts a plain line with a CR or LF inside it, so this check cannot
        // replace the one above.
        const std::string refusal = PlainLineRefusal(*decoded);
        if (!refusal.empty()) {
            err << "reflist decode: line " << lineNumber << " would not encode again: its plain form " << refusal
                << "\n";
            return ok = false;
        }
        plain += *decoded + "\n";
        return true;
    });
    if (!ok) return 1;
    out << plain;
    return 0;
}

// What is found out about the list goes to out; bad arguments and read errors go to err.
int Check(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err) {
    bool strict = false;
    std::vector<std::string> files;
    for (const auto& a : rest) {
        // A mistyped option counts as a file name, so together with a list it makes two names and
        // ends with code 2.
        if (a == "--strict") strict = true; else files.push_back(a);
    }
    if (files.size() != 1) {
        err << "reflist check: name one list file (see --help)\n";
        return 2;
    }
    const std::string& path = files[0];
    const FileRead read = ReadInputFile(path);
    // Must come before the test of ok, which a missing file fails too. A list that is not there
    // counts as unusable and gives 1, while one that cannot be read gives 2.
    if (read.missing) {
        out << path << ": not usable: " << kestrine::DescribeListProblem(kestrine::ListProblem::Missing, 0) << "\n";
        return 1;
    }
    if (!read.ok) {
        err << "reflist check: cannot read " << path << ": " << read.why << "\n";
        return 2;
    }
    // Sought before the list is judged, so that lone LFs, a likely cause of a refusal, are named
    // even when the list does not load.
    const std::vector<ListWarning> found = FindListWarnings(read.bytes);
    for (const ListWarning& w : found) {
        out << path << ": warning: ";
        if (w.lineNumber != 0) out << "line " << w.lineNumber << ": ";
        out << w.text << "\n";
    }
    const kestrine::ParsedReferenceList parsed = kestrine::ParseReferenceList(read.bytes);
    if (parsed.problem != kestrine::ListProblem::None) {
        out << path << ": not usable: " << kestrine::DescribeListProblem(parsed.problem, parsed.lineNumber)
            << "\n";
        return 1;
    }
    const std::size_t warnings = found.size();
    // Comes after the usability test, so an unusable list is reported with its own reason and not
    // as refused by --strict.
    if (strict && warnings != 0) {
        out << path << ": refused by --strict: " << warnings << (warnings == 1 ? " warning" : " warnings") << "\n";
        return 1;
    }
    out << path << ": usable: ";
    // Tests whether there is a version, not its value, so a list made with '--version 0' still
    // shows its number.
    if (parsed.content.version)
        out << "list number " << *parsed.content.version;
    else
        out << "no version line (the program keeps its previous list number)";
    out << ", " << parsed.content.sizes.size() << " size entries, " << parsed.content.digests.size()
        << " digest entries";
    if (warnings != 0) out << ", " << warnings << (warnings == 1 ? " warning" : " warnings");
    out << "\n";
    return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // A call without arguments is a mistake, so the usage goes to err with code 2; when asked for,
    // it goes to out with 0. Emptiness is tested first because args[0] needs an element.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Used only inside the known commands' branches, so an unknown command with --help still ends
    // as an error.
    const bool help = WantsHelp(rest);
    std::string bytes;
    if (command == "make") {
        // The comma operator writes the text and then yields 0 as the return value.
        if (help) return (out << kMakeHelp), 0;
        return Make(rest, out, err);
    }
    if (command == "encode") {
        if (help) return (out << kEncodeHelp), 0;
        // Input that cannot be read gives 2 here, while content that is refused gives 1 from
        // Encode.
        if (!Input(command, rest, in, err, bytes)) return 2;
        return Encode(bytes, out, err);
    }
    if (command == "decode") {
        if (help) return (out << kDecodeHelp), 0;
        if (!Input(command, rest, in, err, bytes)) return 2;
        return Decode(bytes, out, err);
    }
    if (command == "check") {
        if (help) return (out << kCheckHelp), 0;
        return Check(rest, out, err);
    }
    // The three signing commands get the raw words and handle files and options themselves, so
    // Input is not called for them.
    if (command == "keygen") {
        if (help) return (out << kKeygenHelp), 0;
        return Keygen(rest, out, err);
    }
    if (command == "sign") {
        if (help) return (out << kSignHelp), 0;
        return Sign(rest, out, err);
    }
    if (command == "verify") {
        if (help) return (out << kVerifyHelp), 0;
        return Verify(rest, out, err);
    }
    err << "reflist: unknown command '" << command << "' (see reflist --help)\n";
    return 2;
}

}  // namespace reflist
