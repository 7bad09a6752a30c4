/*
 * The least that taking in a program's output costs: its standard input read in large blocks, and the lines that hold
 * the given text followed by a number counted, with nothing kept. Those numbers must run from 0 on, each once, in
 * order, as the lines of a flood do. With --large-pipe it first widens the pipe that it reads, so that the writer,
 * which writes a line at a time, waits on its reader less often; with --pause it also sleeps that many microseconds
 * after each read that did not fill its block, so that it wakes once for many lines rather than once for each. It
 * prints the count, and fails on a read that fails or a number out of order.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define BLOCK (1 << 20)
/** The most digits that a number after the text may have. */
#define DIGITS 18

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

  /*
   * What a block ends with that may be the start of a match, too few bytes to hold the text or a match whose number
   * runs on to the block's end, is kept before the next, so that none straddles unseen.
   */
  char *block = malloc(length + DIGITS + BLOCK);
  if (!block) return 1;
  size_t kept = 0;
  long count = 0;
  for (int ended = 0; !ended;) {
    const ssize_t got = read(0, block + kept, BLOCK);
    if (got < 0) {
      perror("read");
      return 1;
    }
    ended = got == 0;
    const size_t held = kept + (size_t)got;
    const char *end = block + held;
    const char *from = block;
    const char *cut = NULL;
    for (const char *found; (found = memmem(from, (size_t)(end - from), text, length)); from = found + length) {
      const char *digit = found + length;
      long number = 0;
      for (; digit < end && *digit >= '0' && *digit <= '9' && digit - found - length < DIGITS; digit++)
        number = number * 10 + (*digit - '0');
      // A number cut off by the block's end is read again from its match, after the next read.
      if (digit == end && !ended) {
        cut = found;
        break;
      }
      if (digit == found + length) continue;
      if (number != count) {
        fprintf(stderr, "%s%ld came where %ld was due\n", text, number, count);
        return 1;
      }
      count++;
    }
    const size_t rest = (size_t)(end - from);
    kept = cut ? (size_t)(end - cut) : rest < length ? rest : length - 1;
    memmove(block, end - kept, kept);
    if (pause > 0 && got < BLOCK && !ended) nanosleep(&nap, NULL);
  }
  printf("%ld\n", count);
  return 0;
}
