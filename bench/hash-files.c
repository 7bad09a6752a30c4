/*
 * The least that checking a list of files against their SHA-1s costs on threads: as many threads as it is given share
 * the files in the list's order, each reading a file through one buffer of its own and hashing it as it reads, then
 * comparing the digest with the file's known one. Beside them it runs one program, started as the clock starts and
 * awaited before it stops, as a check starts the Java that it probes. The list is read from standard input before the
 * clock starts, one line for each file: its path, a tab and its hex SHA-1. It times itself, so that starting it stays
 * out of the figure, and prints the microseconds and the files whose digest matched; it fails if any file could not be
 * read or did not match, or the program did not run and end well.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <openssl/evp.h>
#include <pthread.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MOST_THREADS 64
#define BUFFER (1 << 20)

struct file {
  char *path, *digest;
};

static struct file *files;
static size_t file_count, next_file;
static long matched;
static int failed;

static double microseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

static void *hasher(void *unused) {
  (void)unused;
  unsigned char *buffer = malloc(BUFFER);
  EVP_MD_CTX *hash = EVP_MD_CTX_new();
  long mine = 0;
  for (size_t index; (index = __atomic_fetch_add(&next_file, 1, __ATOMIC_RELAXED)) < file_count;) {
    const struct file *file = &files[index];
    const int descriptor = open(file->path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
      perror(file->path);
      failed = 1;
      continue;
    }
    EVP_DigestInit_ex(hash, EVP_sha1(), NULL);
    ssize_t got;
    while ((got = read(descriptor, buffer, BUFFER)) > 0) EVP_DigestUpdate(hash, buffer, (size_t)got);
    close(descriptor);
    if (got < 0) {
      perror(file->path);
      failed = 1;
      continue;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(hash, digest, &length);
    char text[2 * EVP_MAX_MD_SIZE + 1];
    for (unsigned byte = 0; byte < length; byte++) sprintf(text + 2 * byte, "%02x", digest[byte]);
    if (strcmp(text, file->digest) != 0) {
      fprintf(stderr, "%s has the SHA-1 %s, not %s\n", file->path, text, file->digest);
      failed = 1;
      continue;
    }
    mine++;
  }
  EVP_MD_CTX_free(hash);
  free(buffer);
  __atomic_fetch_add(&matched, mine, __ATOMIC_RELAXED);
  return NULL;
}

int main(int argc, char **argv) {
  const int threads = argc >= 3 ? atoi(argv[1]) : 0;
  if (threads < 1 || threads > MOST_THREADS) {
    fprintf(stderr, "Usage: hash-files <threads, 1 to %d> <program> [argument…] < <path TAB sha1 lines>\n",
            MOST_THREADS);
    return 2;
  }
  size_t capacity = 0, length = 0;
  char *line = NULL;
  for (ssize_t read; (read = getline(&line, &length, stdin)) > 0;) {
    if (line[read - 1] == '\n') line[read - 1] = 0;
    char *tab = strchr(line, '\t');
    if (!tab || strlen(tab + 1) != 40) {
      fprintf(stderr, "Not a path and a SHA-1: %s\n", line);
      return 2;
    }
    *tab = 0;
    if (file_count == capacity) {
      capacity = capacity ? 2 * capacity : 1024;
      files = realloc(files, capacity * sizeof *files);
    }
    files[file_count++] = (struct file){strdup(line), strdup(tab + 1)};
  }
  extern char **environ;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  /* What the program prints is not this one's. */
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  const double start = microseconds();
  pid_t started = 0;
  const int spawned = posix_spawn(&started, argv[2], &actions, NULL, argv + 2, environ);
  pthread_t others[MOST_THREADS];
  for (int index = 1; index < threads; index++) pthread_create(&others[index], NULL, hasher, NULL);
  hasher(NULL);
  for (int index = 1; index < threads; index++) pthread_join(others[index], NULL);
  int status = 0;
  const int ended = spawned == 0 && waitpid(started, &status, 0) == started && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
  const double elapsed = microseconds() - start;
  if (!ended) {
    fprintf(stderr, "%s did not run and end well\n", argv[2]);
    return 1;
  }
  if (failed || (size_t)matched != file_count) {
    fprintf(stderr, "%ld of %zu files matched their SHA-1\n", matched, file_count);
    return 1;
  }
  printf("%.1f %ld\n", elapsed, matched);
  return 0;
}
