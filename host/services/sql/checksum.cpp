/*
 * Computes SHA-384 through OpenSSL's one-shot digest call.
 */
#include "services/sql/checksum.h"

#include <openssl/evp.h>

namespace pirm::sql {

std::string sha384(std::string_view text)
{
    std::string digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), reinterpret_cast<unsigned char*>(digest.data()), &size, EVP_sha384(),
        nullptr);
    // The buffer fits the largest digest; this trims it to 48 bytes.
    digest.resize(size);
    return digest;
}

} // namespace pirm::sql
