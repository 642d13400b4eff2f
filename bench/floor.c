/* floor IN OUT [BYTES]: the least a command on the file IN could cost.
 *
 * Without BYTES (the logo conversion): one read() of the whole file, four copies of it, each
 * into freshly allocated memory (as the pipeline's stages each fill a new block), and a write
 * of 1/24 of it (a 1-bit result of a 24-bit source).
 * With BYTES (the resize and brightness commands): one read() of the whole file and a write
 * of BYTES bytes from it (zeros past its end), the size of the command's output.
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

/* Called through a volatile pointer, so the copies cannot be folded into one. */
static void *(*volatile copy_bytes)(void *, const void *, size_t) = memcpy;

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

int main(int argc, char **argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: floor IN OUT [BYTES]\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0 || st.st_size <= 0) {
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

  if (argc == 3) {
    for (int pass = 0; pass < 4; ++pass) {
      unsigned char *next = malloc(size);
      if (next == NULL) return 1;
      copy_bytes(next, bytes, size);
      free(bytes);
      bytes = next;
    }
  } else if (keep > size) {
    memset(bytes + size, 0, keep - size);
  }

  if (!replace_file(argv[2], bytes, keep)) {
    perror(argv[2]);
    return 1;
  }
  free(bytes);
  return 0;
}
