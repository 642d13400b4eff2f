/* floor IN OUT [BYTES]: the least a command on the file IN could cost: one pass over it.
 *
 * One read() of the whole file, one touch of every pixel, one write of the output's bytes.
 * Without BYTES (the logo conversion): every three bytes after the 54 header bytes (a 24-bit
 * pixel) become one bit, their sum against the middle, eight bits to an output byte: a
 * 1-bit result of 1/24 of the source's size, written from a fresh block.
 * With BYTES (the resize and brightness commands): every byte after the header goes through
 * a table in place, as a tone curve would, and a file of BYTES bytes is written from it
 * (zeros past its end), the size of the command's output.
 *
 * The output replaces OUT as the library replaces a destination: written to a new file in
 * OUT's directory, flushed to the disk (fsync), renamed over OUT, and the directory flushed. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kHeader = 54 };

static int write_all(int fd, const unsigned char *bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    done += (size_t)n;
  }
  return 1;
}

/* OUT's directory and a temporary name beside OUT. */
static int replace_file(const char *out, const unsigned char *bytes, size_t size) {
  char directory[4096], temporary[4200];
  const char *slash = strrchr(out, '/');
  if (slash == NULL) {
    strcpy(directory, ".");
  } else {
    size_t length = (size_t)(slash - out);
    if (length == 0) length = 1;
    if (length >= sizeof directory) return 0;
    memcpy(directory, out, length);
    directory[length] = '\0';
  }
  snprintf(temporary, sizeof temporary, "%s.floor-%ld", out, (long)getpid());
  int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 0;
  int ok = write_all(fd, bytes, size) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary, out) != 0) {
    unlink(temporary);
    return 0;
  }
  int dir = open(directory, O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    (void)fsync(dir);
    close(dir);
  }
  return 1;
}

/* Eight pixels to a byte, one bit each: what the least 1-bit conversion does per pixel. */
static void pixels_to_bits(const unsigned char *pixels, size_t count, unsigned char *bits) {
  for (size_t i = 0; i < count / 8; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 8; ++k) {
      const unsigned char *p = pixels + 3 * (8 * i + (size_t)k);
      byte = (byte << 1) | (unsigned)(p[0] + p[1] + p[2] >= 383);
    }
    bits[i] = (unsigned char)byte;
  }
}

int main(int argc, char **argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: floor IN OUT [BYTES]\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0 || st.st_size <= kHeader) {
    perror(argv[1]);
    return 1;
  }
  size_t size = (size_t)st.st_size;
  size_t keep = size / 24;
  if (argc == 4) {
    char *end = NULL;
    unsigned long long bytes = strtoull(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || bytes == 0 || bytes > (1ull << 32)) {
      fprintf(stderr, "floor: BYTES must be a size from 1 to 2^32\n");
      return 2;
    }
    keep = (size_t)bytes;
  }
  unsigned char *bytes = malloc(size > keep ? size : keep);
  if (bytes == NULL) return 1;
  size_t done = 0;
  while (done < size) { /* one call for a regular file; the loop only covers a short read */
    ssize_t n = read(in, bytes + done, size - done);
    if (n <= 0) {
      perror(argv[1]);
      return 1;
    }
    done += (size_t)n;
  }
  close(in);

  const unsigned char *out = bytes;
  unsigned char *bits = NULL;
  if (argc == 3) {
    bits = calloc(keep, 1); /* zero pages from the kernel: no pass of its own */
    if (bits == NULL) return 1;
    size_t pixels = (size - kHeader) / 3;
    if (pixels / 8 > keep) pixels = 8 * keep;
    pixels_to_bits(bytes + kHeader, pixels, bits);
    out = bits;
  } else {
    unsigned char table[256];
    for (int v = 0; v < 256; ++v) table[v] = (unsigned char)(255 - v);
    for (size_t i = kHeader; i < size; ++i) bytes[i] = table[bytes[i]];
    if (keep > size) memset(bytes + size, 0, keep - size);
  }

  if (!replace_file(argv[2], out, keep)) {
    perror(argv[2]);
    return 1;
  }
  free(bits);
  free(bytes);
  return 0;
}
