// The program's check of a downloaded list's signature, through the real CNG,
// on lists that the native reflist tool (libcrypto) signed at test time.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/signatures.h"
#include "reflist/list_signature.h"
#include "reflist/signature_text.h"
#include "core/settings.h"
#include "test_support.h"

namespace kestrine {
namespace {

// This is the NTSTATUS STATUS_INVALID_SIGNATURE. Comparing against it separates a signature that
// was checked and did not match from a call that failed for some other reason, such as an unusable
// key.
constexpr std::uint32_t kStatusInvalidSignature = 0xC000A000;

// gtest builds a new fixture for each test, so the files are read afresh and a test may change its
// copies without touching another test.
class SignedByNativeTool : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring dir = KESTRINE_BUILD_DIR L"\\native_signing";
        // The skip returns from SetUp and gtest then leaves out the test body, so a build without
        // the native tool reports skipped tests, not failed ones.
        if (!platform::FolderExists(dir))
            GTEST_SKIP() << "no lists from the native tool: configure with KESTRINE_NATIVE_REFLIST (scripts/test.sh does)";
        auto read = [&dir](const wchar_t* name) { return testing::ReadFileBytes(dir + L"\\" + name); };
        list = read(L"reflist.dll");
        sig = read(L"reflist.dll.sig");
        pub = read(L"maker.pub");
        privateKey = read(L"maker.key");
        otherSig = read(L"other.dll.sig");
        otherPub = read(L"other.pub");
        // A fatal failure in SetUp also keeps the body from running, so no case is judged on an
        // empty file.
        ASSERT_FALSE(list.empty() || sig.empty() || pub.empty() || otherSig.empty() || otherPub.empty());
        // The decoded signature is 64 bytes: r in bytes 0 to 31, s in bytes 32 to 63.
        rawSig = *ReadBase64Line(sig, kSignatureSize);
    }
    std::string list, sig, pub, privateKey, otherSig, otherPub, rawSig;
};

TEST_F(SignedByNativeTool, OnlyTheMakersSignatureOverTheExactBytesVerifies) {
    // Bit 7 is a byte's highest, so (0, 7) changes the top bit of r and (63, 0) the lowest bit of
    // s. Re-encoding keeps the text well formed and the length at 64 bytes, which leaves only the
    // signature check itself to refuse it.
    auto flipped = [this](std::size_t byte, int bit) {
        std::string raw = rawSig;
        raw[byte] = static_cast<char>(raw[byte] ^ (1 << bit));
        return EncodeBase64(raw) + "\n";
    };
    const std::string line = sig.substr(0, sig.size() - 1);  // without its LF
    std::string changed = list;
    // The length stays the same; one bit of the fourth byte differs.
    changed[3] = static_cast<char>(changed[3] ^ 1);
    struct Case { const char* name; std::string list, sig, pub; bool valid; };
    // The other pair has to verify with its own key. Without that case, the two mixed cases could
    // be refused merely because the other files were bad.
    const Case cases[] = {
        {"as the tool wrote it", list, sig, pub, true},
        {"no final break", list, line, pub, true},
        {"CR LF break", list, line + "\r\n", pub, true},
        {"the other pair", list, otherSig, otherPub, true},
        {"first bit of r", list, flipped(0, 7), pub, false},
        {"last bit of r", list, flipped(31, 0), pub, false},
        {"a bit of s", list, flipped(32, 3), pub, false},
        {"last bit of s", list, flipped(63, 0), pub, false},
        {"another key's signature", list, otherSig, pub, false},
        {"verified with another key", list, sig, otherPub, false},
        {"one byte of the list changed", changed, sig, pub, false},
        {"a line break added to the list", list + "\r\n", sig, pub, false},
        {"the list's last byte cut", list.substr(0, list.size() - 1), sig, pub, false},
        {"an empty list", "", sig, pub, false},
        {"an empty .sig", list, "", pub, false},
        {"a .sig of one break", list, "\n", pub, false},
        {"two final breaks", list, sig + "\n", pub, false},
        {"a leading blank", list, " " + sig, pub, false},
        {"a lone CR at the end", list, line + "\r", pub, false},
        {"not base64", list, "this is not a signature\n", pub, false},
        {"63 bytes", list, EncodeBase64(rawSig.substr(0, 63)) + "\n", pub, false},
        {"65 bytes", list, EncodeBase64(rawSig + "x") + "\n", pub, false},
        {"r and s zero", list, EncodeBase64(std::string(64, '\0')) + "\n", pub, false},
        {"the .sig given as the key", list, sig, sig, false},
        {"the private key given as the key", list, sig, privateKey, false},
        {"an empty key", list, sig, "", false},
        {"a key that is no curve point", list, sig, EncodeBase64(std::string(64, '\x01')), false},
    };
    for (const auto& c : cases) EXPECT_EQ(VerifyListSignature(c.list, c.sig, c.pub), c.valid) << c.name;
}

TEST_F(SignedByNativeTool, CngSaysWhyAndSharesTheKeyFormat) {
    // This calls the platform layer with raw bytes, because VerifyListSignature takes text and
    // answers only yes or no, without an error code.
    const std::string publicKey = *ReadBase64Line(pub, kPublicKeySize);
    std::string raw = rawSig;
    raw[5] = static_cast<char>(raw[5] ^ 1);
    const platform::Win32Result wrong = platform::VerifyMessageSignature(publicKey, list, raw);
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.error, kStatusInvalidSignature);
    // The key the program is built with is one line from reflist keygen.
    EXPECT_TRUE(ReadBase64Line(settings::ListPublicKey, kPublicKeySize).has_value()) << settings::ListPublicKey;

    // The native tool's private key file signs through CNG as well (the Windows tool reads it so).
    const auto secret = ReadBase64Line(privateKey, kPrivateKeySize);
    ASSERT_TRUE(secret.has_value());
    // Verifying this signature with maker.pub shows two things: the two key files belong together,
    // and CNG's signature has the same 64-byte form as the native tool's.
    const platform::SignatureBytes made = platform::SignMessage(*secret, list);
    ASSERT_TRUE(made.result.ok) << std::hex << made.result.error;
    EXPECT_TRUE(VerifyListSignature(list, EncodeBase64(made.signature), pub));
    EXPECT_NE(made.signature, rawSig);  // ECDSA draws a fresh nonce each time
}

}  // namespace
}  // namespace kestrine
