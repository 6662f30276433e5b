#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// OpenSSL's digest context by its tag (openssl/types.h names it EVP_MD_CTX), so OpenSSL's
// headers stay inside Sha256.cpp and out of every program that only needs a digest.
struct evp_md_ctx_st;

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
    void operator()(evp_md_ctx_st* context) const noexcept;
  };
  void Start();

  std::unique_ptr<evp_md_ctx_st, ContextDeleter> m_context;
};

}  // namespace tessor
