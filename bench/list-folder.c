/*
 * The least that listing a folder with each entry's details costs: one pass of readdir, one fstatat for each entry.
 * It times itself, so that starting it stays out of the figure, and prints the microseconds and the entries it found.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

static double microseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "Usage: list-folder <folder>\n");
    return 2;
  }
  const double start = microseconds();
  DIR *folder = opendir(argv[1]);
  if (!folder) {
    perror(argv[1]);
    return 1;
  }
  long entries = 0;
  for (struct dirent *entry; (entry = readdir(folder));) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    struct stat details;
    if (fstatat(dirfd(folder), entry->d_name, &details, AT_SYMLINK_NOFOLLOW) != 0) {
      perror(entry->d_name);
      return 1;
    }
    entries++;
  }
  closedir(folder);
  const double elapsed = microseconds() - start;
  printf("%.1f %ld\n", elapsed, entries);
  return 0;
}
