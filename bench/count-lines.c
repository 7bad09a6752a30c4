/*
 * The least that taking in a program's output costs: its standard input read in large blocks, and the times that the
 * given text appears in it counted, with nothing kept. With --large-pipe it first widens the pipe that it reads, so
 * that the writer, which writes a line at a time, waits on its reader less often; with --pause it also sleeps that many
 * microseconds after each read that did not fill its block, so that it wakes once for many lines rather than once for
 * each. It prints the count, and fails on a read that fails.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define BLOCK (1 << 20)

int main(int argc, char **argv) {
  int large = 0;
  long pause = 0;
  int next = 1;
  for (; next < argc - 1; next++) {
    if (strcmp(argv[next], "--large-pipe") == 0) large = 1;
    else if (strcmp(argv[next], "--pause") == 0 && next + 1 < argc - 1) pause = atol(argv[++next]);
    else break;
  }
  if (next != argc - 1 || pause < 0 || pause >= 1000000) {
    fprintf(stderr, "Usage: count-lines [--large-pipe] [--pause <microseconds>] <text>\n");
    return 2;
  }
  const char *text = argv[argc - 1];
  const size_t length = strlen(text);
  if (length == 0 || length >= BLOCK) return 2;
  if (large && fcntl(0, F_SETPIPE_SZ, BLOCK) < 0) {
    perror("F_SETPIPE_SZ");
    return 1;
  }
  const struct timespec nap = {0, pause * 1000};

  /* The last bytes of a block, too few to hold the text, are kept before the next, so that none straddles unseen. */
  char *block = malloc(length + BLOCK);
  if (!block) return 1;
  size_t kept = 0;
  long count = 0;
  for (;;) {
    const ssize_t got = read(0, block + kept, BLOCK);
    if (got < 0) {
      perror("read");
      return 1;
    }
    if (got == 0) break;
    const size_t held = kept + (size_t)got;
    const char *from = block;
    for (const char *found; (found = memmem(from, (size_t)(block + held - from), text, length)); count++)
      from = found + length;
    kept = block + held - from < (long)length ? (size_t)(block + held - from) : length - 1;
    memmove(block, block + held - kept, kept);
    if (pause > 0 && got < BLOCK) nanosleep(&nap, NULL);
  }
  printf("%ld\n", count);
  return 0;
}
