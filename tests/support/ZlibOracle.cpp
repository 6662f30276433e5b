/*
 * Makes zlib streams by calling zlib directly, in one call or in pieces, and inflates such streams
 * back. Inputs and outputs are held whole in memory, and no state is shared between calls. Either
 * compressor's stream can go to the inflating function together with the original length.
 */
#include "tests/support/ZlibOracle.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace tessor::testing {

std::string ZlibLevel9(const std::string& bytes) {
  // On input length is the buffer's capacity; compress2 replaces it with the bytes written, which
  // the resize below relies on.
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::string whole(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(whole.data()), &length,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                9) != Z_OK) {
    throw std::runtime_error("zlib could not deflate the test's bytes");
  }
  whole.resize(length);
  return whole;
}

std::string ZlibPieced(const std::string& bytes, int level, std::size_t pieceBytes) {
  constexpr std::size_t kWindow = 32 * 1024;
  // The header zlib itself writes at that level: the first two bytes of any of its streams.
  uLongf emptyLength = compressBound(0);
  std::string empty(emptyLength, '\0');
  compress2(reinterpret_cast<Bytef*>(empty.data()), &emptyLength, nullptr, 0, level);
  std::string stream = empty.substr(0, 2);
  std::size_t at = 0;
  // The body runs once even for empty input, so the stream still gets a final block. pieceBytes
  // must be above zero or at would not advance; 100 bytes in pieces of 40 give 40, 40 and 20.
  do {
    const std::size_t size = std::min(pieceBytes, bytes.size() - at);
    const bool last = at + size == bytes.size();
    z_stream z{};
    // Negative window bits select raw deflate, so no piece carries a header or checksum of its
    // own.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("zlib could not start deflating");
    }
    if (at > 0) {
      const std::size_t primer = std::min(at, kWindow);
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(bytes.data() + at - primer),
                           static_cast<uInt>(primer));
    }
    // A sync flush appends an empty stored block, for which the extra 64 bytes leave room.
    std::string piece(compressBound(static_cast<uLong>(size)) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + at));
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    // A sync flush ends on a byte boundary without marking a final block, which lets the pieces
    // simply be joined.
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const std::size_t produced = piece.size() - z.avail_out;
    deflateEnd(&z);
    if (result != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0) {
      throw std::runtime_error("zlib could not deflate a piece");
    }
    stream.append(piece, 0, produced);
    at += size;
  } while (at < bytes.size());
  const auto adler = static_cast<std::uint32_t>(
      adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uInt>(bytes.size())));
  // The checksum goes out high byte first: 0x11223344 becomes 11 22 33 44.
  for (int shift = 24; shift >= 0; shift -= 8) {
    stream.push_back(static_cast<char>((adler >> shift) & 0xff));
  }
  return stream;
}

std::string ZlibInflated(const std::string& stream, std::size_t size) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    throw std::runtime_error("zlib could not start inflating");
  }
  // One byte of spare room shows a stream that holds more than size bytes.
  std::string bytes(size + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(bytes.data());
  z.avail_out = static_cast<uInt>(bytes.size());
  const int result = inflate(&z, Z_FINISH);
  const std::size_t produced = bytes.size() - z.avail_out;
  const bool wholeStream = z.avail_in == 0;
  inflateEnd(&z);
  // A stream of size + 1 bytes still reaches Z_STREAM_END, so only the produced count reveals it.
  if (result != Z_STREAM_END || !wholeStream || produced != size) {
    throw std::runtime_error("zlib did not inflate the stream to " + std::to_string(size) +
                             " bytes (result " + std::to_string(result) + ", " +
                             std::to_string(produced) + " bytes)");
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace tessor::testing
