/*
 * The least that giving a tree a second home and removing the first costs: each folder made again under the
 * destination, one hard link there for each file, one sync of the file system, then the removal of a tree of as many
 * links: one pass of readdir for each folder with one unlinkat for each file, and the folders last. Both halves run on
 * as many threads as it is given, which share the folders still to do. The second tree is the one removed, so that the
 * first stays for the next run. It times itself, so that starting it stays out of the figure, and prints the
 * microseconds and the files it linked; it fails unless it removed as many.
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
  char *relative;
  struct folder *next;
};

static struct {
  pthread_mutex_t lock;
  pthread_cond_t changed;
  struct folder *waiting;
  int busy;
  /* Every folder made, in the order made, so that they can be removed deepest first. */
  char **made;
  size_t made_count, made_capacity;
  long linked, removed;
  int failed;
  const char *source, *destination;
  void (*work)(const char *relative);
} tree = {.lock = PTHREAD_MUTEX_INITIALIZER, .changed = PTHREAD_COND_INITIALIZER};

static double microseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

static void fail(const char *what, const char *path) {
  fprintf(stderr, "%s %s: ", what, path);
  perror(NULL);
  tree.failed = 1;
}

/* Called with the lock held. */
static void add_folder(char *relative) {
  struct folder *folder = malloc(sizeof *folder);
  folder->relative = relative;
  folder->next = tree.waiting;
  tree.waiting = folder;
  pthread_cond_signal(&tree.changed);
}

static char *joined(const char *root, const char *relative) {
  char *path;
  if (asprintf(&path, "%s%s%s", root, *relative ? "/" : "", relative) < 0) abort();
  return path;
}

/* Makes the folder again under the destination, links its files there, and hands on the folders inside it. */
static void link_folder(const char *relative) {
  char *from = joined(tree.source, relative), *to = joined(tree.destination, relative);
  DIR *folder = opendir(from);
  const int made = mkdir(to, 0755) == 0 ? open(to, O_PATH | O_DIRECTORY) : -1;
  if (!folder || made < 0) {
    fail("Cannot link", from);
  } else {
    pthread_mutex_lock(&tree.lock);
    if (tree.made_count == tree.made_capacity) {
      tree.made_capacity = tree.made_capacity ? 2 * tree.made_capacity : 256;
      tree.made = realloc(tree.made, tree.made_capacity * sizeof *tree.made);
    }
    tree.made[tree.made_count++] = strdup(relative);
    pthread_mutex_unlock(&tree.lock);
    long linked = 0;
    for (struct dirent *entry; (entry = readdir(folder));) {
      if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
      if (entry->d_type == DT_DIR) {
        char *inner;
        if (asprintf(&inner, "%s%s%s", relative, *relative ? "/" : "", entry->d_name) < 0) abort();
        pthread_mutex_lock(&tree.lock);
        add_folder(inner);
        pthread_mutex_unlock(&tree.lock);
      } else if (linkat(dirfd(folder), entry->d_name, made, entry->d_name, 0) == 0) {
        linked++;
      } else {
        fail("Cannot link", entry->d_name);
      }
    }
    __atomic_fetch_add(&tree.linked, linked, __ATOMIC_RELAXED);
  }
  if (folder) closedir(folder);
  if (made >= 0) close(made);
  free(from);
  free(to);
}

/* Reads the folder of the destination and removes every file in it; the folders go once they are empty. */
static void empty_folder(const char *relative) {
  char *path = joined(tree.destination, relative);
  DIR *folder = opendir(path);
  if (!folder) {
    fail("Cannot read", path);
  } else {
    long removed = 0;
    for (struct dirent *entry; (entry = readdir(folder));) {
      if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0 || entry->d_type == DT_DIR) continue;
      if (unlinkat(dirfd(folder), entry->d_name, 0) == 0) {
        removed++;
      } else {
        fail("Cannot remove", entry->d_name);
      }
    }
    closedir(folder);
    __atomic_fetch_add(&tree.removed, removed, __ATOMIC_RELAXED);
  }
  free(path);
}

static void *worker(void *unused) {
  (void)unused;
  pthread_mutex_lock(&tree.lock);
  for (;;) {
    while (!tree.waiting && tree.busy > 0) pthread_cond_wait(&tree.changed, &tree.lock);
    if (!tree.waiting) break;
    struct folder *folder = tree.waiting;
    tree.waiting = folder->next;
    tree.busy++;
    pthread_mutex_unlock(&tree.lock);
    tree.work(folder->relative);
    free(folder->relative);
    free(folder);
    pthread_mutex_lock(&tree.lock);
    tree.busy--;
    pthread_cond_broadcast(&tree.changed);
  }
  pthread_mutex_unlock(&tree.lock);
  return NULL;
}

static void on_threads(int threads) {
  pthread_t others[MOST_THREADS];
  for (int index = 1; index < threads; index++) pthread_create(&others[index], NULL, worker, NULL);
  worker(NULL);
  for (int index = 1; index < threads; index++) pthread_join(others[index], NULL);
}

int main(int argc, char **argv) {
  const int threads = argc == 4 ? atoi(argv[1]) : 0;
  if (threads < 1 || threads > MOST_THREADS) {
    fprintf(stderr, "Usage: link-tree <threads, 1 to %d> <tree> <new folder>\n", MOST_THREADS);
    return 2;
  }
  tree.source = argv[2];
  tree.destination = argv[3];

  const double start = microseconds();
  tree.work = link_folder;
  add_folder(strdup(""));
  on_threads(threads);
  const int root = open(tree.destination, O_RDONLY | O_DIRECTORY);
  if (root < 0 || syncfs(root) != 0) fail("Cannot sync", tree.destination);
  if (root >= 0) close(root);

  tree.work = empty_folder;
  /* The folders are known from the linking, but the removal reads them, as a removal must. */
  for (size_t index = 0; index < tree.made_count; index++) add_folder(strdup(tree.made[index]));
  on_threads(threads);
  /* Made parents first, so deepest last: backwards, each folder goes after those inside it. */
  for (size_t index = tree.made_count; index-- > 0;) {
    char *path = joined(tree.destination, tree.made[index]);
    if (rmdir(path) != 0) fail("Cannot remove", path);
    free(path);
  }
  const double elapsed = microseconds() - start;

  if (tree.failed) return 1;
  if (tree.removed != tree.linked) {
    fprintf(stderr, "Linked %ld files and removed %ld\n", tree.linked, tree.removed);
    return 1;
  }
  printf("%.1f %ld\n", elapsed, tree.linked);
  return 0;
}
