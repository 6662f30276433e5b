/*
 * Wraps one OpenSSL context that is reused from digest to digest: the constructor and Finish both
 * leave it started, so Update may follow either. An OpenSSL failure at any step becomes
 * EOutOfMemory.
 */
#include "core/base/Sha256.h"

#include <openssl/evp.h>

#include "core/base/Errors.h"

namespace tessor {

void Sha256::ContextDeleter::operator()(evp_md_ctx_st* context) const noexcept {
  EVP_MD_CTX_free(context);
}

Sha256::Sha256() : m_context(EVP_MD_CTX_new()) {
  if (!m_context) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  Start();
}

void Sha256::Start() {
  if (EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
}

void Sha256::Update(const void* bytes, std::size_t count) {
  if (EVP_DigestUpdate(m_context.get(), bytes, count) != 1) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
}

Sha256Digest Sha256::Finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(m_context.get(), digest.data(), &length) != 1 || length != digest.size()) {
    throw EOutOfMemory(kOutOfMemoryMessage);
  }
  // A finalised context takes no more data until it is initialised again.
  Start();
  return digest;
}

}  // namespace tessor
