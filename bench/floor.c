/* floor IN OUT: the least a logo conversion could cost. One read() of the whole file, four
 * copies of it, each into freshly allocated memory (as the pipeline's stages each fill a new
 * block), and a write of 1/24 of it (a 1-bit result of a 24-bit source). */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Called through a volatile pointer, so the copies cannot be folded into one. */
static void *(*volatile copy_bytes)(void *, const void *, size_t) = memcpy;

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: floor IN OUT\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0 || st.st_size <= 0) {
    perror(argv[1]);
    return 1;
  }
  size_t size = (size_t)st.st_size;
  unsigned char *bytes = malloc(size);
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

  for (int pass = 0; pass < 4; ++pass) {
    unsigned char *next = malloc(size);
    if (next == NULL) return 1;
    copy_bytes(next, bytes, size);
    free(bytes);
    bytes = next;
  }

  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  size_t keep = size / 24;
  if (out < 0 || write(out, bytes, keep) != (ssize_t)keep || close(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  free(bytes);
  return 0;
}
