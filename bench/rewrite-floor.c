/* Benchmark floor: what any safe in-place rewrite costs at least. Reads each listed file
 * and writes the same bytes back through a temporary file in its folder and a rename,
 * without converting anything.
 *
 *   rewrite-floor [--durable] LIST
 *
 * LIST holds one path a line. --durable flushes each temporary file with fdatasync before
 * its rename: the floor for a rewrite that never puts bytes in place before they are on
 * disk. Exits 1 when any file failed. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int rewrite(const char *path, int durable)
{
    int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    struct stat st;
    if (fstat(in, &st) != 0) {
        close(in);
        return -1;
    }
    char *bytes = malloc((size_t)st.st_size + 1);
    size_t filled = 0;
    ssize_t got;
    while (bytes && (got = read(in, bytes + filled, (size_t)st.st_size + 1 - filled)) > 0)
        filled += (size_t)got;
    close(in);
    if (!bytes)
        return -1;

    char temporary[4096];
    const char *slash = strrchr(path, '/');
    const int folderLength = slash ? (int)(slash - path) : 1;
    snprintf(temporary, sizeof temporary, "%.*s/.floor-XXXXXX", folderLength, slash ? path : ".");
    int out = mkostemp(temporary, O_CLOEXEC);
    int ok = out >= 0;
    for (size_t done = 0; ok && done < filled;) {
        const ssize_t n = write(out, bytes + done, filled - done);
        ok = n > 0;
        done += ok ? (size_t)n : 0;
    }
    free(bytes);
    if (ok && durable)
        ok = fdatasync(out) == 0;
    if (out >= 0)
        ok = close(out) == 0 && ok;
    if (ok)
        ok = rename(temporary, path) == 0;
    if (!ok && out >= 0)
        unlink(temporary);
    return ok ? 0 : -1;
}

int main(int argc, char **argv)
{
    int durable = argc == 3 && strcmp(argv[1], "--durable") == 0;
    if (argc != 2 + durable) {
        fputs("usage: rewrite-floor [--durable] LIST\n", stderr);
        return 2;
    }
    FILE *list = fopen(argv[argc - 1], "r");
    if (!list) {
        perror(argv[argc - 1]);
        return 2;
    }
    char path[4096];
    int failed = 0;
    while (fgets(path, sizeof path, list)) {
        path[strcspn(path, "\n")] = '\0';
        if (path[0] && rewrite(path, durable) != 0) {
            perror(path);
            failed = 1;
        }
    }
    fclose(list);
    return failed;
}
