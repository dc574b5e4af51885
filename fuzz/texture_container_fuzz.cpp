// Feeds arbitrary bytes to the decoder of the atlas's texture container, twice: as a whole
// container, and as the header fields and zlib stream of one that is sealed here with the
// game's key, since a changed byte behind the authentication tag would otherwise never get past
// it. A picture that decodes has exactly the pixels its header announces.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "engine/render/texture_container.h"

namespace {

const engine::TextureKey kKey{{0x5a17c0de, 0x1e9b47f3, 0x0c3d88a1, 0x7be2f405}};
constexpr size_t kFieldsSize = 16; // version .. height, after the magic
constexpr size_t kFixedHeaderSize = 4 + kFieldsSize;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

void decode(const uint8_t* bytes, size_t size)
{
    std::string error;
    auto image = engine::decodeTextureContainer(bytes, size, kKey, &error);
    if (!image) return;
    if (image->width <= 0 || image->height <= 0 ||
        image->rgba.size() != size_t(image->width) * size_t(image->height) * 4)
        __builtin_trap();
}

// "NRKT", the fields, a zero nonce, the tag and the enciphered stream, as the packer writes them.
std::vector<uint8_t> seal(const uint8_t* fields, const uint8_t* stream, size_t streamSize)
{
    std::vector<uint8_t> out(kFixedHeaderSize + kNonceSize + kTagSize + streamSize);
    std::memcpy(out.data(), "NRKT", 4);
    std::memcpy(out.data() + 4, fields, kFieldsSize);
    uint8_t key[16];
    for (size_t i = 0; i < 4; ++i)
        for (size_t b = 0; b < 4; ++b) key[i * 4 + b] = uint8_t(kKey.parts[i] >> (24 - 8 * b));
    const uint8_t* nonce = out.data() + kFixedHeaderSize;
    uint8_t* tag = out.data() + kFixedHeaderSize + kNonceSize;
    uint8_t* cipherText = tag + kTagSize;
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &written, out.data(), int(kFixedHeaderSize)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipherText, &written, stream, int(streamSize)) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipherText + written, &written) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) != 1)
        __builtin_trap();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    decode(bytes, size);
    if (size < kFieldsSize) return 0;
    const std::vector<uint8_t> sealed = seal(bytes, bytes + kFieldsSize, size - kFieldsSize);
    decode(sealed.data(), sealed.size());
    return 0;
}
