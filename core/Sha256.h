#pragma once

#include <openssl/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessor {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The SHA-256 digest of bytes that arrive in pieces, through OpenSSL's EVP interface.
class Sha256 {
 public:
  // Throws EOutOfMemory when OpenSSL cannot set up its context.
  Sha256();

  // Throws EOutOfMemory when OpenSSL fails, which it only does when it cannot allocate.
  void Update(const void* bytes, std::size_t count);
  // The digest of everything given since construction or the last Finish; starts afresh.
  Sha256Digest Finish();

 private:
  struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const noexcept;
  };
  void Start();

  std::unique_ptr<EVP_MD_CTX, ContextDeleter> m_context;
};

}  // namespace tessor
