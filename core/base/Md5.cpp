#include "core/base/Md5.h"

#include <openssl/evp.h>

#include "core/base/Errors.h"

namespace tessor {

Md5Digest Md5Of(std::string_view bytes) {
  Md5Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != digest.size()) {
    // OpenSSL only fails here when it cannot allocate its context.
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  return digest;
}

}  // namespace tessor
