/*
 * The least that fetching a list of files and checking each costs: one connection on each of as many threads as it is
 * given, which share the files in the list's order, each file hashed as its bytes arrive and written to its place, and
 * its digest compared once it is complete. Beside them, as many readers as it is given can unpack the entries of an
 * archive under a prefix, each reader on an archive handle of its own and on the entries that no other has taken. With
 * --minisign it checks a signature of the one file it fetches, from the file's BLAKE2b-512 as its bytes arrive, and
 * the signature's trusted comment. Last it syncs the file system once. It times itself, so that starting it stays out
 * of the figure, and prints the microseconds, the files it fetched and the entries it unpacked; it fails if any file
 * could not be fetched or did not match.
 *
 * The list has one line for each file: its address, where it goes and its hex digest, apart by tabs. A file with no
 * digest is taken from the shared queue like any other and fetched, but not hashed.
 */
#define _GNU_SOURCE
#include <curl/curl.h>
#include <errno.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zip.h>

/* Bounds fetchers and readers separately, so both kinds together need up to twice this. */
#define MOST_THREADS 64

/* Each string is a copy made by read_list and kept until the program ends. A file without a digest
   has an empty string here, not NULL. */
struct file {
  char *url, *output, *digest;
};

/* Filled by read_list before any thread starts and only read after that, so it needs no lock. */
static struct file *files;
/* `next_file` is the shared cursor and runs past the end: with 3 files and 2 fetchers, the indexes
   3 and 4 are also handed out, and each tells one thread to stop. */
static size_t file_count, next_file;
/* NULL exactly when --minisign is given, which main makes sure of. */
static const EVP_MD *algorithm;
static const char *certificates;
static int failed;
static long fetched;

/* A NULL `archive` means that nothing is unpacked. main sets `count` before it starts the readers,
   which then share `next` as the fetchers share `next_file`. */
static struct {
  const char *archive, *prefix, *destination;
  zip_int64_t count, next;
  long unpacked;
} unpack;

/* A set `signature` also switches the hash to BLAKE2b-512. The one fetcher that gets the only file
   writes `digest`, and main reads it after joining. */
static struct {
  const char *public_key, *signature;
  unsigned char digest[64];
} minisign;

static double microseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

/* Makes every folder above `path`. */
static void make_parents(const char *path) {
  char folder[4096];
  snprintf(folder, sizeof folder, "%s", path);
  /* The search starts after the first character, so that the root of an absolute path is not cut
     to an empty name. For "/a/b/c" it makes "/a" and "/a/b", but not the last part. */
  for (char *slash = folder + 1; (slash = strchr(slash, '/')); slash++) {
    *slash = 0;
    /* The result is ignored because the folder often exists already or another thread has just
       made it. If it is really missing, the second open in create fails. */
    mkdir(folder, 0755);
    *slash = '/';
  }
}

/* Tries the open first and makes folders only when one is missing, so that later files in the same
   folder cost a single call. Returns a negative number with errno set on failure. */
static int create(const char *path) {
  int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0 && errno == ENOENT) {
    make_parents(path);
    descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  return descriptor;
}

/* A write may take fewer bytes than it was given, so this goes on from where the last one stopped. */
static int write_all(int descriptor, const char *bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(descriptor, bytes, length);
    if (written < 0) return -1;
    bytes += written;
    length -= (size_t)written;
  }
  return 0;
}

/* What one transfer passes to its callback. A NULL `hash` means that the bytes are only written. */
struct arriving {
  int descriptor;
  EVP_MD_CTX *hash;
  int broken;
};

static size_t arrived(char *bytes, size_t size, size_t count, void *context) {
  struct arriving *file = context;
  const size_t length = size * count;
  if (file->hash) EVP_DigestUpdate(file->hash, bytes, length);
  if (write_all(file->descriptor, bytes, length) != 0) file->broken = 1;
  /* Any count other than `length` makes curl end the transfer with an error, so a failed write
     stops the download at once. */
  return file->broken ? 0 : length;
}

/* `text` needs two characters for each byte and one for the ending zero. The digits are lower case
   and are compared with strcmp, so the list's digests must be lower case too. */
static void hex(const unsigned char *bytes, unsigned length, char *text) {
  for (unsigned index = 0; index < length; index++) sprintf(text + 2 * index, "%02x", bytes[index]);
}

/* Takes files until the cursor passes the end. One curl handle serves them all, which lets curl
   keep its connection open from one file to the next. A file that fails is reported and skipped,
   and the rest still run. */
static void *fetcher(void *unused) {
  (void)unused;
  CURL *connection = curl_easy_init();
  curl_easy_setopt(connection, CURLOPT_WRITEFUNCTION, arrived);
  /* Without this, the body of an error such as a 404 would be saved as the file and count as
     fetched. */
  curl_easy_setopt(connection, CURLOPT_FAILONERROR, 1L);
  if (certificates) curl_easy_setopt(connection, CURLOPT_CAINFO, certificates);
  EVP_MD_CTX *hash = EVP_MD_CTX_new();
  long mine = 0;
  /* The atomic add gives each index to one thread. Relaxed order is enough, since the list was
     complete before the threads began. */
  for (size_t index; (index = __atomic_fetch_add(&next_file, 1, __ATOMIC_RELAXED)) < file_count;) {
    const struct file *file = &files[index];
    /* With --minisign the file is hashed even if its line has no digest. */
    const int checked = *file->digest || minisign.signature;
    struct arriving arriving = {.descriptor = create(file->output), .hash = checked ? hash : NULL};
    if (arriving.descriptor < 0) {
      perror(file->output);
      failed = 1;
      continue;
    }
    /* Starting anew also clears what a transfer that broke off left in the shared context. */
    if (checked) EVP_DigestInit_ex(hash, minisign.signature ? EVP_blake2b512() : algorithm, NULL);
    curl_easy_setopt(connection, CURLOPT_URL, file->url);
    curl_easy_setopt(connection, CURLOPT_WRITEDATA, &arriving);
    const CURLcode result = curl_easy_perform(connection);
    close(arriving.descriptor);
    if (result != CURLE_OK || arriving.broken) {
      fprintf(stderr, "Cannot fetch %s: %s\n", file->url, curl_easy_strerror(result));
      failed = 1;
      continue;
    }
    /* Counts the fetch alone. A digest that does not match is still counted here, and `failed`
       makes the program fail. */
    mine++;
    if (!checked) continue;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(hash, digest, &length);
    if (minisign.signature) {
      memcpy(minisign.digest, digest, sizeof minisign.digest);
      continue;
    }
    char text[2 * EVP_MAX_MD_SIZE + 1];
    hex(digest, length, text);
    if (strcmp(text, file->digest) != 0) {
      fprintf(stderr, "%s has the digest %s, not %s\n", file->output, text, file->digest);
      failed = 1;
    }
  }
  EVP_MD_CTX_free(hash);
  curl_easy_cleanup(connection);
  /* Added once at the end, so that the threads do not contend for the counter on each file. */
  __atomic_fetch_add(&fetched, mine, __ATOMIC_RELAXED);
  return NULL;
}

/* Takes entries by index as fetcher takes files. Each reader opens the archive itself, because a
   libzip handle must not be used by two threads at once. */
static void *unpacker(void *unused) {
  (void)unused;
  int error = 0;
  zip_t *archive = zip_open(unpack.archive, ZIP_RDONLY, &error);
  if (!archive) {
    fprintf(stderr, "Cannot open %s\n", unpack.archive);
    failed = 1;
    return NULL;
  }
  const size_t prefix = strlen(unpack.prefix);
  /* One buffer for each thread, kept off its stack. */
  static __thread char buffer[1 << 16];
  long mine = 0;
  for (zip_int64_t index; (index = __atomic_fetch_add(&unpack.next, 1, __ATOMIC_RELAXED)) < unpack.count;) {
    const char *name = zip_get_name(archive, (zip_uint64_t)index, ZIP_FL_ENC_RAW);
    const size_t length = name ? strlen(name) : 0;
    /* An entry whose name ends in a slash is a folder. It is skipped, as create makes the folders
       that files need. */
    if (!name || strncmp(name, unpack.prefix, prefix) != 0 || name[length - 1] == '/') continue;
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", unpack.destination, name);
    zip_file_t *entry = zip_fopen_index(archive, (zip_uint64_t)index, 0);
    const int descriptor = entry ? create(path) : -1;
    zip_int64_t read = 0;
    while (descriptor >= 0 && (read = zip_fread(entry, buffer, sizeof buffer)) > 0) {
      if (write_all(descriptor, buffer, (size_t)read) != 0) read = -1;
    }
    if (descriptor < 0 || read < 0) {
      fprintf(stderr, "Cannot unpack %s\n", name);
      failed = 1;
    } else {
      mine++;
    }
    if (descriptor >= 0) close(descriptor);
    if (entry) zip_fclose(entry);
  }
  zip_discard(archive);
  __atomic_fetch_add(&unpack.unpacked, mine, __ATOMIC_RELAXED);
  return NULL;
}

/* The Base64 of the line after the first of a minisign file, decoded into `bytes`. */
static int key_line(const char *path, unsigned char *bytes, int length, char *trusted, size_t trusted_size) {
  FILE *file = fopen(path, "r");
  if (!file) return -1;
  char line[4096] = "", encoded[4096] = "";
  if (!fgets(line, sizeof line, file) || !fgets(encoded, sizeof encoded, file)) return fclose(file), -1;
  /* Only a signature file has these two further lines: the trusted comment and a second signature
     that covers it. For the key file the caller passes NULL. */
  if (trusted) {
    if (!fgets(line, sizeof line, file) || strncmp(line, "trusted comment: ", 17) != 0) return fclose(file), -1;
    /* The signature covers the comment without its newline, so one left here would make the check
       fail. */
    line[strcspn(line, "\n")] = 0;
    snprintf(trusted, trusted_size, "%s", line + 17);
    char global[4096] = "";
    if (!fgets(global, sizeof global, file)) return fclose(file), -1;
    global[strcspn(global, "\n")] = 0;
    unsigned char decoded[128];
    if (EVP_DecodeBlock(decoded, (unsigned char *)global, (int)strlen(global)) < 64) return fclose(file), -1;
    /* Goes right behind the first part: with a length of 74 it fills the bytes 74 to 137, so the
       caller's buffer must have 64 bytes more than `length`. */
    memcpy(bytes + length, decoded, 64);
  }
  fclose(file);
  encoded[strcspn(encoded, "\n")] = 0;
  unsigned char decoded[4096];
  /* EVP_DecodeBlock counts padding as bytes, so the result may exceed the real length: 42 bytes
     come back as 42, but 74 bytes, in 100 characters, come back as 75. That is why it is not
     compared for equality. */
  if (EVP_DecodeBlock(decoded, (unsigned char *)encoded, (int)strlen(encoded)) < length) return -1;
  memcpy(bytes, decoded, (size_t)length);
  return 0;
}

/* Takes a raw key of 32 bytes and a signature of 64. No digest is named because Ed25519 does its
   own hashing, and the message must be given in one call. Errors can be negative, hence the
   comparisons with 1. */
static int ed25519(const unsigned char *key, const unsigned char *signature, const unsigned char *message,
                   size_t length) {
  EVP_PKEY *public = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, NULL, key, 32);
  EVP_MD_CTX *context = EVP_MD_CTX_new();
  const int good = public && EVP_DigestVerifyInit(context, NULL, NULL, NULL, public) == 1 &&
                   EVP_DigestVerify(context, signature, 64, message, length) == 1;
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(public);
  return good;
}

/* Checks the prehashed signature of the fetched file, and its trusted comment. */
static int signature_holds(void) {
  /* The key is 2 bytes of algorithm, 8 of key number and 32 of key. The signature has the same
     first 10 bytes, then 64 of signature, and the comment's 64 follow at 74. */
  unsigned char key[42], signature[74 + 64];
  char trusted[4096];
  if (key_line(minisign.public_key, key, 42, NULL, 0) != 0 ||
      key_line(minisign.signature, signature, 74, trusted, sizeof trusted) != 0) {
    fprintf(stderr, "Cannot read the key or the signature\n");
    return 0;
  }
  /* "ED" marks a signature made over the file's BLAKE2b-512 rather than over the file itself,
     which is the only kind that the kept digest can check. The 8 bytes after it must name this
     key. */
  if (memcmp(signature, "ED", 2) != 0 || memcmp(signature + 2, key + 2, 8) != 0) {
    fprintf(stderr, "The signature is not a prehashed one by this key\n");
    return 0;
  }
  if (!ed25519(key + 10, signature + 10, minisign.digest, sizeof minisign.digest)) {
    fprintf(stderr, "The signature does not hold\n");
    return 0;
  }
  /* The second signature covers the first one followed by the comment, which ties the comment to
     this very file. */
  unsigned char global[64 + 4096];
  memcpy(global, signature + 10, 64);
  memcpy(global + 64, trusted, strlen(trusted));
  if (!ed25519(key + 10, signature + 74, global, 64 + strlen(trusted))) {
    fprintf(stderr, "The trusted comment's signature does not hold\n");
    return 0;
  }
  return 1;
}

/* Runs before the clock and the threads start, so it may simply end the program with 2 on a bad
   line. */
static void read_list(const char *path) {
  FILE *list = fopen(path, "r");
  if (!list) {
    perror(path);
    exit(2);
  }
  size_t capacity = 0, length = 0;
  char *line = NULL;
  for (ssize_t read; (read = getline(&line, &length, list)) > 0;) {
    line[strcspn(line, "\n")] = 0;
    char *output = strchr(line, '\t'), *digest = output ? strchr(output + 1, '\t') : NULL;
    /* The second tab is required even when no digest follows it: a line that ends in that tab is
       accepted, one without it is not. An empty line is refused as well. */
    if (!digest) {
      fprintf(stderr, "Not a line of address, place and digest: %s\n", line);
      exit(2);
    }
    *output++ = 0;
    *digest++ = 0;
    if (file_count == capacity) {
      capacity = capacity ? 2 * capacity : 1024;
      files = realloc(files, capacity * sizeof *files);
    }
    /* getline reuses its buffer for the next line, so the parts must be copied. */
    files[file_count++] = (struct file){strdup(line), strdup(output), strdup(digest)};
  }
  fclose(list);
}

/* Does not return, and main relies on that after each check. */
static void usage(void) {
  fprintf(stderr,
          "Usage: fetch-check --connections <n> --list <file> [--digest sha1|sha512] [--minisign <key> <signature>]\n"
          "                   [--unpack <archive> <prefix> <folder> <readers>] --sync <folder>\n");
  exit(2);
}

int main(int argc, char **argv) {
  int connections = 0, readers = 0;
  const char *list = NULL, *synced = NULL;
  for (int index = 1; index < argc; index++) {
    const char *option = argv[index];
    /* The arguments after this option. An option with too few of them falls through to usage: for
       "--sync" as the last word this is 0. */
    const int left = argc - index - 1;
    if (strcmp(option, "--connections") == 0 && left >= 1) {
      connections = atoi(argv[++index]);
    } else if (strcmp(option, "--list") == 0 && left >= 1) {
      list = argv[++index];
    } else if (strcmp(option, "--digest") == 0 && left >= 1) {
      algorithm = EVP_get_digestbyname(argv[++index]);
      if (!algorithm) usage();
    } else if (strcmp(option, "--minisign") == 0 && left >= 2) {
      minisign.public_key = argv[++index];
      minisign.signature = argv[++index];
    } else if (strcmp(option, "--unpack") == 0 && left >= 4) {
      unpack.archive = argv[++index];
      unpack.prefix = argv[++index];
      unpack.destination = argv[++index];
      readers = atoi(argv[++index]);
      if (readers < 1 || readers > MOST_THREADS) usage();
    } else if (strcmp(option, "--sync") == 0 && left >= 1) {
      synced = argv[++index];
    } else {
      usage();
    }
  }
  /* The two negations are equal when both or neither of --digest and --minisign are given, so
     exactly one of them is required. */
  if (connections < 1 || connections > MOST_THREADS || !list || !synced || (!algorithm == !minisign.signature)) usage();
  read_list(list);
  /* Only one digest is kept for the signature, so the list must hold exactly one file. That is
     known only once it is read. */
  if (minisign.signature && file_count != 1) usage();
  /* Done while there is one thread, since otherwise curl_easy_init would do it from within the
     fetchers. */
  curl_global_init(CURL_GLOBAL_DEFAULT);
  certificates = getenv("SSL_CERT_FILE");

  const double start = microseconds();
  /* At most 64 readers and 63 fetchers are started, as main's own thread is a fetcher too. */
  pthread_t threads[2 * MOST_THREADS];
  int started = 0;
  if (unpack.archive) {
    int error = 0;
    /* Opened here only to learn the number of entries, which the readers need before they start. */
    zip_t *archive = zip_open(unpack.archive, ZIP_RDONLY, &error);
    if (!archive) {
      fprintf(stderr, "Cannot open %s\n", unpack.archive);
      return 1;
    }
    unpack.count = zip_get_num_entries(archive, 0);
    zip_discard(archive);
    for (int index = 0; index < readers; index++) pthread_create(&threads[started++], NULL, unpacker, NULL);
  }
  /* Starts at 1 because main fetches as well: with one connection no further fetcher is created. */
  for (int index = 1; index < connections; index++) pthread_create(&threads[started++], NULL, fetcher, NULL);
  fetcher(NULL);
  /* The counts, `failed` and the signed file's digest are final only after these joins. */
  for (int index = 0; index < started; index++) pthread_join(threads[index], NULL);
  /* Skipped after a failure, because the digest may then never have been filled in. */
  if (minisign.signature && !failed && !signature_holds()) failed = 1;
  /* Any folder on the file system will do, since syncfs writes out the whole of it. The clock is
     still running, so the sync is part of the figure. */
  const int folder = open(synced, O_RDONLY | O_DIRECTORY);
  if (folder < 0 || syncfs(folder) != 0) {
    perror(synced);
    failed = 1;
  }
  const double elapsed = microseconds() - start;

  if (failed) return 1;
  if ((size_t)fetched != file_count) {
    fprintf(stderr, "Fetched %ld of %zu files\n", fetched, file_count);
    return 1;
  }
  printf("%.1f %ld %ld\n", elapsed, fetched, unpack.unpacked);
  return 0;
}
