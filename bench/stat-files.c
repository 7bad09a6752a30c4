/*
 * The least that finding a list of files and then starting a program costs: one fstatat for each file, relative to its
 * folder, which is opened once, on as many threads as it is given, which share the folders; then one posix_spawn of the
 * program in its folder, its output dropped, which returns once the program has been executed. The list is read from
 * standard input, each path ended by a NUL, before the clock starts, and the program's end is awaited after it stops.
 * It times itself, so that starting it stays out of the figure, and prints the microseconds and the files it found; it
 * fails unless it found every one of them and the program ran and ended well.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MOST_THREADS 64

/* The files of one folder: indexes into the sorted list. */
struct folder {
  size_t first, end;
};

static char **paths;
static size_t path_count;
/* Where each path's name begins, after its folder's. */
static size_t *name_at;
static struct folder *folders;
static size_t folder_count, next_folder;
static long found;

static double microseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

static int by_path(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }

static void *finder(void *unused) {
  (void)unused;
  long mine = 0;
  for (size_t index; (index = __atomic_fetch_add(&next_folder, 1, __ATOMIC_RELAXED)) < folder_count;) {
    const struct folder *folder = &folders[index];
    /* The folder's path is the first file's up to its name, which is cut off there for the open alone. */
    char *first = paths[folder->first];
    char path[4096];
    const size_t length = name_at[folder->first] - 1;
    memcpy(path, first, length);
    path[length] = 0;
    const int descriptor = open(length ? path : "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
      perror(path);
      continue;
    }
    for (size_t file = folder->first; file < folder->end; file++) {
      struct stat details;
      if (fstatat(descriptor, paths[file] + name_at[file], &details, 0) == 0 && S_ISREG(details.st_mode)) {
        mine++;
      } else {
        perror(paths[file]);
      }
    }
    close(descriptor);
  }
  __atomic_fetch_add(&found, mine, __ATOMIC_RELAXED);
  return NULL;
}

int main(int argc, char **argv) {
  const int threads = argc >= 4 ? atoi(argv[1]) : 0;
  if (threads < 1 || threads > MOST_THREADS) {
    fprintf(stderr, "Usage: stat-files <threads, 1 to %d> <folder> <program> [argument…] < <NUL-ended paths>\n",
            MOST_THREADS);
    return 2;
  }
  extern char **environ;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, argv[2]);
  /* What the program prints is not this one's. */
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  size_t capacity = 0, length = 0;
  char *line = NULL;
  for (ssize_t read; (read = getdelim(&line, &length, 0, stdin)) > 0;) {
    if (line[0] != '/' || !strrchr(line, '/')) {
      fprintf(stderr, "Not an absolute path: %s\n", line);
      return 2;
    }
    if (path_count == capacity) {
      capacity = capacity ? 2 * capacity : 1024;
      paths = realloc(paths, capacity * sizeof *paths);
    }
    paths[path_count++] = strdup(line);
  }
  qsort(paths, path_count, sizeof *paths, by_path);
  name_at = malloc(path_count * sizeof *name_at);
  folders = malloc(path_count * sizeof *folders);
  for (size_t index = 0; index < path_count; index++) {
    name_at[index] = (size_t)(strrchr(paths[index], '/') - paths[index]) + 1;
    const int same = index > 0 && name_at[index] == name_at[index - 1] &&
                     strncmp(paths[index], paths[index - 1], name_at[index]) == 0;
    if (!same) folders[folder_count++] = (struct folder){index, index};
    folders[folder_count - 1].end = index + 1;
  }

  const double start = microseconds();
  pthread_t others[MOST_THREADS];
  for (int index = 1; index < threads; index++) pthread_create(&others[index], NULL, finder, NULL);
  finder(NULL);
  for (int index = 1; index < threads; index++) pthread_join(others[index], NULL);
  pid_t started = 0;
  const int spawned = (size_t)found == path_count ? posix_spawn(&started, argv[3], &actions, NULL, argv + 3, environ) : -1;
  const double elapsed = microseconds() - start;
  if ((size_t)found != path_count) {
    fprintf(stderr, "Found %ld of %zu files\n", found, path_count);
    return 1;
  }
  int status = 0;
  if (spawned != 0 || waitpid(started, &status, 0) != started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s did not run and end well\n", argv[3]);
    return 1;
  }
  printf("%.1f %ld\n", elapsed, found);
  return 0;
}
