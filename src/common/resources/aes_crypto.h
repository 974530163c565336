#pragma once
// AESCrypto: AES with 128-bit blocks in CBC mode and PKCS#7 padding; the key's length (16, 24 or 32 bytes)
// picks AES-128, -192 or -256. The IV is 16 bytes. Bad keys, IVs, lengths or padding throw CryptoError.

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace garrison {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AESCrypto {
public:
    static std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& data, const std::vector<uint8_t>& key,
                                        const std::vector<uint8_t>& iv);
    static std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& data, const std::vector<uint8_t>& key,
                                        const std::vector<uint8_t>& iv);
};

} // namespace garrison
