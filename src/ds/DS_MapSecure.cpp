#include "ds/DS_MapSecure.h"

#include "core/Platform_MachineId.h"
#include "core/Support_Base64.h"
#include "ds/Digest_Sha1.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The check code mixes the chosen byte with one of these, by the parity of its position.
constexpr uint8_t kCheckMaskEven = 0x5A;
constexpr uint8_t kCheckMaskOdd = 0x3C;

void Digest(const std::string& bytes, SHA1Context* context) {
    SHA1_Init(context);
    SHA1_Update(context, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    SHA1_Final(context);
}

} // namespace

std::string DS_SecureHeaderFor(std::string_view machineId) {
    const std::string id = machineId.empty() ? std::string(PLATFORM_MACHINE_ID_UNSUPPORTED) : std::string(machineId);
    const int n = static_cast<int>(id.size());

    // The position comes from the byte at index 2 (wrapped into the id), taken as a signed
    // byte; the remainder is brought into 0 .. n - 1 so a byte above 0x7F cannot point
    // before the id.
    const int chosen = static_cast<signed char>(id[static_cast<size_t>(2 % n)]);
    const int position = ((chosen % n) + n) % n;
    const uint8_t mask = (position % 2 == 0) ? kCheckMaskEven : kCheckMaskOdd;
    const unsigned code = static_cast<uint8_t>(static_cast<uint8_t>(id[static_cast<size_t>(position)]) ^ mask);
    char codeText[4];
    std::snprintf(codeText, sizeof codeText, "%03u", code);

    std::string salted = id.substr(0, static_cast<size_t>(position));
    salted += codeText;
    salted += id.substr(static_cast<size_t>(position));
    salted.push_back('\0');
    const std::string codeBytes(codeText, 4); // with its terminator

    SHA1Context d1;
    SHA1Context d2;
    Digest(salted, &d1);
    Digest(codeBytes, &d2);

    char header[DS_SECURE_HEADER_LENGTH + 1] = {};
    for (int i = 0; i < 5; ++i) std::snprintf(header + i * 16, 17, "%08x%08x", d1.hash[i], d2.hash[i]);
    return std::string(header, DS_SECURE_HEADER_LENGTH);
}

std::string DS_SecureHeader() {
    return DS_SecureHeaderFor(Platform_GetMachineId());
}

bool DS_SecureHeaderMatches(std::string_view text) {
    if (text.size() < DS_SECURE_HEADER_LENGTH) return false;
    return text.substr(0, DS_SECURE_HEADER_LENGTH) == DS_SecureHeader();
}

std::string DS_SecureEncode(std::string_view jsonText) {
    std::string withNul(jsonText);
    withNul.push_back('\0');
    std::vector<char> base64(Base64_EncodedSize(withNul.size()));
    Base64_Encode(withNul.data(), withNul.size(), base64.data());
    return DS_SecureHeader() + base64.data();
}

bool DS_SecureDecode(std::string_view secureText, std::string* jsonText) {
    jsonText->clear();
    if (!DS_SecureHeaderMatches(secureText)) return false;
    // A terminated copy of the base64 part: the decoder reads up to a terminator.
    const std::string base64(secureText.substr(DS_SECURE_HEADER_LENGTH));
    if (base64.size() > static_cast<size_t>(INT32_MAX / 2)) return false;
    const size_t room = base64.size() / 4 * 3 + 4;
    std::vector<char> decoded(room, '\0');
    Base64_Decode(base64.c_str(), static_cast<int>(decoded.size()), decoded.data(), true);
    jsonText->assign(decoded.data()); // up to the first NUL
    return true;
}
