/*
 * The least that measuring a tree costs: one pass of readdir for each folder and one fstatat for each entry, on as many
 * threads as it is given, which share the folders still to read. A file with more than one link counts once, as `du`
 * counts it. With --flat it reads the one folder alone, and its threads share the fstatat of its entries: the least
 * that listing a folder with each entry's details costs. It times itself, so that starting it stays out of the figure,
 * and prints the microseconds, the bytes and the entries it found.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define MOST_THREADS 64

struct folder {
  char *path;
  struct folder *next;
};

static struct {
  pthread_mutex_t lock;
  pthread_cond_t changed;
  struct folder *waiting;
  int busy;
  long long bytes;
  long entries;
  int failed;
  int flat;
  /* In a flat listing: the folder, its entries' names, and the next of them to look at. */
  int folder_fd;
  char **names;
  size_t name_count, next_name;
  /* The identities of files with more than one link; a small table, since few such files are ever seen. */
  struct stat *linked;
  size_t linked_count, linked_capacity;
} walk = {.lock = PTHREAD_MUTEX_INITIALIZER, .changed = PTHREAD_COND_INITIALIZER};

static double microseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

/* Called with the lock held. */
static void add_folder(char *path) {
  struct folder *folder = malloc(sizeof *folder);
  folder->path = path;
  folder->next = walk.waiting;
  walk.waiting = folder;
  pthread_cond_signal(&walk.changed);
}

/* Called with the lock held; gives 1 the first time the file is seen. */
static int first_sight(const struct stat *details) {
  for (size_t index = 0; index < walk.linked_count; index++) {
    if (walk.linked[index].st_dev == details->st_dev && walk.linked[index].st_ino == details->st_ino) return 0;
  }
  if (walk.linked_count == walk.linked_capacity) {
    walk.linked_capacity = walk.linked_capacity ? 2 * walk.linked_capacity : 64;
    walk.linked = realloc(walk.linked, walk.linked_capacity * sizeof *walk.linked);
  }
  walk.linked[walk.linked_count++] = *details;
  return 1;
}

static void read_folder(const char *path) {
  DIR *folder = opendir(path);
  if (!folder) {
    perror(path);
    walk.failed = 1;
    return;
  }
  long long bytes = 0;
  long entries = 0;
  for (struct dirent *entry; (entry = readdir(folder));) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    struct stat details;
    if (fstatat(dirfd(folder), entry->d_name, &details, AT_SYMLINK_NOFOLLOW) != 0) {
      perror(entry->d_name);
      walk.failed = 1;
      continue;
    }
    entries++;
    if (S_ISDIR(details.st_mode) && !walk.flat) {
      char *inner;
      if (asprintf(&inner, "%s/%s", path, entry->d_name) < 0) abort();
      pthread_mutex_lock(&walk.lock);
      add_folder(inner);
      pthread_mutex_unlock(&walk.lock);
    } else if (details.st_nlink > 1) {
      pthread_mutex_lock(&walk.lock);
      if (first_sight(&details)) bytes += details.st_size;
      pthread_mutex_unlock(&walk.lock);
    } else {
      bytes += details.st_size;
    }
  }
  closedir(folder);
  pthread_mutex_lock(&walk.lock);
  walk.bytes += bytes;
  walk.entries += entries;
  pthread_mutex_unlock(&walk.lock);
}

/* One thread's share of a flat listing: it takes the next few names until none are left. */
static void *lister(void *unused) {
  (void)unused;
  long long bytes = 0;
  long entries = 0;
  for (;;) {
    const size_t first = __atomic_fetch_add(&walk.next_name, 16, __ATOMIC_RELAXED);
    if (first >= walk.name_count) break;
    const size_t end = first + 16 < walk.name_count ? first + 16 : walk.name_count;
    for (size_t index = first; index < end; index++) {
      struct stat details;
      if (fstatat(walk.folder_fd, walk.names[index], &details, AT_SYMLINK_NOFOLLOW) != 0) {
        perror(walk.names[index]);
        walk.failed = 1;
        continue;
      }
      entries++;
      bytes += details.st_size;
    }
  }
  pthread_mutex_lock(&walk.lock);
  walk.bytes += bytes;
  walk.entries += entries;
  pthread_mutex_unlock(&walk.lock);
  return NULL;
}

/* Reads the folder's names on this thread, then shares their fstatat among `threads`, this one among them. */
static void list_flat(const char *path, int threads) {
  DIR *folder = opendir(path);
  if (!folder) {
    perror(path);
    walk.failed = 1;
    return;
  }
  walk.folder_fd = dirfd(folder);
  size_t capacity = 0;
  for (struct dirent *entry; (entry = readdir(folder));) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    if (walk.name_count == capacity) {
      capacity = capacity ? 2 * capacity : 1024;
      walk.names = realloc(walk.names, capacity * sizeof *walk.names);
    }
    walk.names[walk.name_count++] = strdup(entry->d_name);
  }
  pthread_t others[MOST_THREADS];
  for (int index = 1; index < threads; index++) pthread_create(&others[index], NULL, lister, NULL);
  lister(NULL);
  for (int index = 1; index < threads; index++) pthread_join(others[index], NULL);
  closedir(folder);
}

static void *walker(void *unused) {
  (void)unused;
  pthread_mutex_lock(&walk.lock);
  for (;;) {
    while (!walk.waiting && walk.busy > 0) pthread_cond_wait(&walk.changed, &walk.lock);
    if (!walk.waiting) break;
    struct folder *folder = walk.waiting;
    walk.waiting = folder->next;
    walk.busy++;
    pthread_mutex_unlock(&walk.lock);
    read_folder(folder->path);
    free(folder->path);
    free(folder);
    pthread_mutex_lock(&walk.lock);
    walk.busy--;
    pthread_cond_broadcast(&walk.changed);
  }
  pthread_mutex_unlock(&walk.lock);
  return NULL;
}

int main(int argc, char **argv) {
  walk.flat = argc == 4 && strcmp(argv[1], "--flat") == 0;
  const int threads = argc == 3 + walk.flat ? atoi(argv[1 + walk.flat]) : 0;
  if (threads < 1 || threads > MOST_THREADS) {
    fprintf(stderr, "Usage: walk-tree [--flat] <threads, 1 to %d> <folder>\n", MOST_THREADS);
    return 2;
  }
  const double start = microseconds();
  if (walk.flat) {
    list_flat(argv[argc - 1], threads);
  } else {
    add_folder(strdup(argv[argc - 1]));
    pthread_t walkers[MOST_THREADS];
    for (int index = 1; index < threads; index++) pthread_create(&walkers[index], NULL, walker, NULL);
    walker(NULL);
    for (int index = 1; index < threads; index++) pthread_join(walkers[index], NULL);
  }
  const double elapsed = microseconds() - start;
  if (walk.failed) return 1;
  printf("%.1f %lld %ld\n", elapsed, walk.bytes, walk.entries);
  return 0;
}
