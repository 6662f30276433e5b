/* The yardstick of the build benchmark: the plainest sequential way to compress a project's
 * files with zlib at level 9. Each file is read whole, deflated with a fresh deflate state in
 * one deflate(Z_FINISH) call, and its zlib stream appended to the output file; the streams are
 * self-delimiting, so the output can be checked by inflating them one after another.
 *
 *     tessor_zlib_reference PROJECT.tpk OUTPUT
 *
 * The project file holds one path per line, each followed by CR LF (a bare LF is accepted).
 * Any file that cannot be read fails the run: a benchmark that skips work measures nothing. */
/* getline() and ssize_t are POSIX, not ISO C. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <zlib.h>

static void die(const char* what, const char* path) {
  fprintf(stderr, "tessor_zlib_reference: %s: %s: %s\n", what, path, strerror(errno));
  exit(2);
}

static void fail(const char* what, const char* path) {
  fprintf(stderr, "tessor_zlib_reference: %s: %s\n", what, path);
  exit(2);
}

static unsigned char* read_whole(const char* path, size_t* size) {
  FILE* in = fopen(path, "rb");
  if (in == NULL) {
    die("cannot open", path);
  }
  struct stat status;
  if (fstat(fileno(in), &status) != 0) {
    die("cannot stat", path);
  }
  *size = (size_t)status.st_size;
  /* One spare byte so an empty file still gets a real buffer. */
  unsigned char* bytes = malloc(*size + 1);
  if (bytes == NULL) {
    die("out of memory reading", path);
  }
  if (fread(bytes, 1, *size, in) != *size || ferror(in)) {
    die("cannot read", path);
  }
  fclose(in);
  return bytes;
}

static void compress_file(const char* path, FILE* out, const char* outPath) {
  size_t size = 0;
  unsigned char* input = read_whole(path, &size);
  if (size > 0xFFFFFFFFu) {
    fail("too large for one deflate call", path);
  }

  z_stream stream;
  memset(&stream, 0, sizeof stream);
  if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) {
    fail("deflateInit failed for", path);
  }
  const uLong bound = deflateBound(&stream, (uLong)size);
  unsigned char* output = malloc(bound);
  if (output == NULL) {
    die("out of memory compressing", path);
  }
  stream.next_in = input;
  stream.avail_in = (uInt)size;
  stream.next_out = output;
  stream.avail_out = (uInt)bound;
  /* deflateBound guarantees room for the whole stream, so one call must finish it. */
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
    fail("deflate did not finish", path);
  }
  const size_t written = (size_t)stream.total_out;
  deflateEnd(&stream);
  free(input);

  if (fwrite(output, 1, written, out) != written) {
    die("cannot write", outPath);
  }
  free(output);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: tessor_zlib_reference PROJECT.tpk OUTPUT\n");
    return 2;
  }
  FILE* project = fopen(argv[1], "rb");
  if (project == NULL) {
    die("cannot open", argv[1]);
  }
  FILE* out = fopen(argv[2], "wb");
  if (out == NULL) {
    die("cannot create", argv[2]);
  }

  char* line = NULL;
  size_t capacity = 0;
  ssize_t length = 0;
  unsigned long files = 0;
  while ((length = getline(&line, &capacity, project)) > 0) {
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
      line[--length] = '\0';
    }
    if (length == 0) {
      continue;
    }
    compress_file(line, out, argv[2]);
    ++files;
  }
  if (ferror(project)) {
    die("cannot read", argv[1]);
  }
  free(line);
  fclose(project);
  if (fclose(out) != 0) {
    die("cannot write", argv[2]);
  }
  if (files == 0) {
    fail("lists no files", argv[1]);
  }
  return 0;
}
