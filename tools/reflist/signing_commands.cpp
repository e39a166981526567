/*
 * Runs the three signing commands: each parses its arguments, turns key and signature files from
 * base64 lines into raw bytes or back, and leaves the cryptography to signing.h and the file
 * access to tool_files.h. The list itself is signed and checked as the bytes read from disk. Sign
 * puts its result in LIST.sig, and Verify looks for it under that same name. Each command returns
 * its exit code: 0 for success, 1 or 2 otherwise, with 2 covering bad arguments and files that
 * cannot be read or written.
 */
#include "signing_commands.h"

#include <cstdio>
#include <optional>
#include <ostream>

#include "reflist/signature_text.h"
#include "signing.h"
#include "tool_files.h"

namespace reflist {

// A const at namespace scope is local to its file unless declared extern first; the declarations
// in signing_commands.h are what let other files link to these texts.
const char* const kKeygenHelp =
    "usage: reflist keygen PRIVATE PUBLIC\n"
    "Makes an ECDSA P-256 key pair. PUBLIC gets one line, the base64 of the public point\n"
    "(X then Y, 64 bytes): the program is built with that line. PRIVATE gets one line,\n"
    "the base64 of X, Y and the secret (96 bytes), readable by its owner only: keep it\n"
    "safe and out of any repository. Neither file may exist already.\n";
const char* const kSignHelp =
    "usage: reflist sign --key PRIVATE LIST\n"
    "Writes LIST.sig: one line, the base64 of the signature (r then s, 64 bytes) over\n"
    "the SHA-256 digest of LIST's exact bytes. Serve it beside the list.\n";
const char* const kVerifyHelp =
    "usage: reflist verify --pub PUBLIC LIST\n"
    "Checks LIST.sig against LIST and the public key, the way the program checks a\n"
    "download. Exit code 0: signed by that key; 1: not; 2: bad arguments or a file\n"
    "that cannot be read.\n";

namespace {

// "--flag VALUE FILE" in either order. False after saying what is wrong.
bool FlagAndFile(const std::vector<std::string>& rest, const std::string& command, const std::string& flag,
                 std::string& value, std::string& file, std::ostream& err) {
    // For "--key k.txt a.lst" the flag at index 0 takes k.txt and skips past it, so only a.lst
    // lands in files. An unknown option also counts as a file, so "--key k.txt --x a.lst" gives
    // two files and is refused below.
    std::vector<std::string> files;
    bool haveValue = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == flag) {
            // Refuses a flag with nothing after it, which would read past the end, and a repeated
            // flag, which would silently replace the first value.
            if (i + 1 >= rest.size() || haveValue) {
                err << "reflist " << command << ": " << flag << " takes one file (see --help)\n";
                return false;
            }
            value = rest[++i];
            haveValue = true;
        } else {
            files.push_back(rest[i]);
        }
    }
    if (!haveValue || files.size() != 1) {
        err << "reflist " << command << ": name " << flag << " and one list file (see --help)\n";
        return false;
    }
    file = files[0];
    return true;
}

// On failure the message is already printed, so callers just return 2. An empty file is not a
// failure: it comes back as an empty string, which still tests as present.
std::optional<std::string> ReadOrSay(const std::string& command, const std::string& path, std::ostream& err) {
    FileRead read = ReadInputFile(path);
    if (!read.ok) {
        err << "reflist " << command << ": cannot read " << path << ": " << read.why << "\n";
        return std::nullopt;
    }
    return std::move(read.bytes);
}

}  // namespace

int Keygen(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err) {
    if (rest.size() != 2) {
        err << "reflist keygen: name the private and the public key file (see --help)\n";
        return 2;
    }
    const std::string& privatePath = rest[0];
    const std::string& publicPath = rest[1];
    // Compares spelling only. Two spellings of one file, such as k and ./k, pass here, but then
    // creating the public file fails because the private one is there, and the private one is
    // removed again.
    if (privatePath == publicPath) {
        err << "reflist keygen: the private and the public key file must differ\n";
        return 2;
    }
    // Both paths are checked before any key is made. Only a path with nothing at it passes: a
    // folder or an unreadable file is not missing either, so it is refused too.
    for (const auto& path : rest) {
        // A key that is overwritten is lost for good, and so is every list it signed.
        if (!ReadInputFile(path).missing) {
            err << "reflist keygen: " << path << " already exists; keygen never overwrites a file\n";
            return 1;
        }
    }
    std::string why;
    const auto pair = MakeKeyPair(why);
    if (!pair) {
        err << "reflist keygen: no key pair was made: " << why << "\n";
        return 2;
    }
    // The private file comes first and is limited to its owner from its creation. CreateNewFile
    // refuses an existing file itself, which covers one that appears after the check above.
    if (!CreateNewFile(privatePath, kestrine::EncodeBase64(pair->privateKey) + "\n", true, why)) {
        err << "reflist keygen: cannot write " << privatePath << ": " << why << "\n";
        return 2;
    }
    if (!CreateNewFile(publicPath, kestrine::EncodeBase64(pair->publicKey) + "\n", false, why)) {
        std::remove(privatePath.c_str());  // ours, just made: no half pair is left behind
        err << "reflist keygen: cannot write " << publicPath << ": " << why << "\n";
        return 2;
    }
    out << "reflist keygen: wrote the private key " << privatePath << " (keep it secret) and the public key "
        << publicPath << "\n";
    return 0;
}

int Sign(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err) {
    std::string keyPath, listPath;
    if (!FlagAndFile(rest, "sign", "--key", keyPath, listPath, err)) return 2;
    const auto keyText = ReadOrSay("sign", keyPath, err);
    if (!keyText) return 2;
    const auto key = kestrine::ReadBase64Line(*keyText, kestrine::kPrivateKeySize);
    if (!key) {
        err << "reflist sign: " << keyPath << " is not a private key file from reflist keygen\n";
        return 2;
    }
    const auto list = ReadOrSay("sign", listPath, err);
    if (!list) return 2;
    std::string why;
    // The signature stays in memory until it has been verified against the X and Y that open the
    // private key.
    const auto signature = SignBytes(*key, *list, why);
    if (!signature) {
        err << "reflist sign: " << keyPath << " cannot sign: " << why << "\n";
        return 1;
    }
    // A damaged key file still signs, but nothing would verify: never publish that.
    if (!VerifyBytes(key->substr(0, kestrine::kPublicKeySize), *list, *signature)) {
        err << "reflist sign: " << keyPath << " is damaged: its signature does not verify with its own public key\n";
        return 1;
    }
    // Reached only with a verified signature, so the failures above leave an earlier .sig as it
    // was. Unlike a key file it may be replaced, since a changed list has to be signed again.
    const std::string sigPath = listPath + ".sig";
    if (!WriteOutputFile(sigPath, kestrine::EncodeBase64(*signature) + "\n", why)) {
        err << "reflist sign: cannot write " << sigPath << ": " << why << "\n";
        return 2;
    }
    out << sigPath << ": signed " << listPath << " (" << list->size() << " bytes)\n";
    return 0;
}

int Verify(const std::vector<std::string>& rest, std::ostream& out, std::ostream& err) {
    std::string publicPath, listPath;
    if (!FlagAndFile(rest, "verify", "--pub", publicPath, listPath, err)) return 2;
    const auto keyText = ReadOrSay("verify", publicPath, err);
    if (!keyText) return 2;
    const auto key = kestrine::ReadBase64Line(*keyText, kestrine::kPublicKeySize);
    if (!key) {
        err << "reflist verify: " << publicPath << " is not a public key file from reflist keygen\n";
        return 2;
    }
    const auto list = ReadOrSay("verify", listPath, err);
    if (!list) return 2;
    const std::string sigPath = listPath + ".sig";
    // Read directly and not through ReadOrSay, because a missing signature is an answer about the
    // list (out, exit code 1), while an unreadable one is trouble with the run (err, exit code 2).
    FileRead sigFile = ReadInputFile(sigPath);
    if (sigFile.missing) {
        out << listPath << ": not signed: " << sigPath << " is missing\n";
        return 1;
    }
    if (!sigFile.ok) {
        err << "reflist verify: cannot read " << sigPath << ": " << sigFile.why << "\n";
        return 2;
    }
    // A signature file with the wrong form also counts as "not signed", unlike a malformed public
    // key file, which leaves nothing to check against and gives 2.
    const auto signature = kestrine::ReadBase64Line(sigFile.bytes, kestrine::kSignatureSize);
    if (!signature) {
        out << listPath << ": not signed: " << sigPath << " is not one line of base64 of a 64-byte signature\n";
        return 1;
    }
    if (!VerifyBytes(*key, *list, *signature)) {
        out << listPath << ": not signed by this key: the signature in " << sigPath
            << " does not match the list and " << publicPath << "\n";
        return 1;
    }
    out << listPath << ": signed by the key in " << publicPath << "\n";
    return 0;
}

}  // namespace reflist
