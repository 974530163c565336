/*
 * Encrypts and decrypts whole byte buffers in memory through OpenSSL's EVP interface. Both public
 * calls go through one routine that differs only by a direction flag, and no state is kept between
 * calls.
 */
#include "common/resources/aes_crypto.h"

#include "engine/reflect.h"

#include <memory>
#include <openssl/evp.h>

namespace garrison {
namespace {

constexpr size_t kBlock = 16;

const EVP_CIPHER* CipherFor(size_t keyLength) {
    switch (keyLength) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        throw CryptoError("AES key must be 16, 24 or 32 bytes");
    }
}

std::vector<uint8_t> Run(bool encrypt, const std::vector<uint8_t>& data, const std::vector<uint8_t>& key,
                         const std::vector<uint8_t>& iv) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    // OpenSSL takes key and IV as bare pointers without lengths, so both sizes must be checked
    // before the set-up reads them.
    if (iv.size() != kBlock) throw CryptoError("AES IV must be 16 bytes");
    // Padding makes even empty plaintext one full block, so valid ciphertext is never empty.
    if (!encrypt && (data.empty() || data.size() % kBlock != 0))
        throw CryptoError("AES ciphertext is not a whole number of blocks");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        throw CryptoError("AES set-up failed");
    // Padding adds at most one block: 16 bytes in give 32 out, 20 bytes also give 32 within a
    // 36-byte buffer.
    std::vector<uint8_t> out(data.size() + kBlock);
    int written = 0, tail = 0;
    // The final step appends after the update's output; when decrypting, it checks and strips the
    // padding.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1)
        throw CryptoError(encrypt ? "AES encryption failed" : "AES decryption failed: bad key or padding");
    // Cuts the spare room off.
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

} // namespace

std::vector<uint8_t> AESCrypto::Encrypt(const std::vector<uint8_t>& data, const std::vector<uint8_t>& key,
                                        const std::vector<uint8_t>& iv) {
    return Run(true, data, key, iv);
}

std::vector<uint8_t> AESCrypto::Decrypt(const std::vector<uint8_t>& data, const std::vector<uint8_t>& key,
                                        const std::vector<uint8_t>& iv) {
    return Run(false, data, key, iv);
}

GARRISON_REFLECT(AESCrypto) {
    r.Static("Encrypt", &AESCrypto::Encrypt);
    r.Static("Decrypt", &AESCrypto::Decrypt);
}

} // namespace garrison
