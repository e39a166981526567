// Times the check a downloaded list gets before it is stored: SHA-256 of the
// list and the ECDSA P-256 verification through CNG, on a small list and on
// the largest list the old 16-bit limit allowed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/signatures.h"
#include "reflist/list_signature.h"
#include "reflist/signature_text.h"

int main() {
    const kestrine::platform::SigningKeyPair keys = kestrine::platform::MakeSigningKeyPair();
    if (!keys.result.ok) {
        std::printf("no key pair: 0x%08X\n", static_cast<unsigned>(keys.result.error));
        return 1;
    }
    const std::string publicKey = kestrine::EncodeBase64(keys.publicKey);
    struct Size { const char* name; std::size_t bytes; };
    const Size sizes[] = {{"a few entries", 200}, {"32,767 + 32,767 entries", 32767 * 41}};
    LARGE_INTEGER frequency, a, b;
    ::QueryPerformanceFrequency(&frequency);
    for (const auto& size : sizes) {
        const std::string list(size.bytes, 'x');
        const auto signature = kestrine::platform::SignMessage(keys.privateKey, list);
        const std::string sig = kestrine::EncodeBase64(signature.signature) + "\n";
        double best = 1e99;
        for (int run = 0; run < 7; ++run) {  // best of several, so a busy machine does not inflate it
            ::QueryPerformanceCounter(&a);
            const bool valid = kestrine::VerifyListSignature(list, sig, publicKey);
            ::QueryPerformanceCounter(&b);
            if (!valid) {
                std::printf("verification failed\n");
                return 1;
            }
            best = std::min(best, 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) /
                                      static_cast<double>(frequency.QuadPart));
        }
        std::printf("%-26s %9zu bytes  verify %7.2f ms\n", size.name, list.size(), best);
    }
    return 0;
}
