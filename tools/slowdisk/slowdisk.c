/* A disk made slow under a running program, as a busy computer or the
 * panel's flash disk makes it: preloaded (LD_PRELOAD), it delays write,
 * pwrite, fsync and fdatasync on the files whose path contains one of the
 * words of SLOWDISK_MATCH (comma-separated) by SLOWDISK_MS milliseconds,
 * while the file SLOWDISK_SWITCH exists (always when it is not set). Every
 * other file, pipe, terminal and socket is left alone. When SLOWDISK_REPORT
 * names a file, every delay that the process's main thread (a Qt program's
 * GUI thread) takes is appended to it as a line "main thread <ms> ms <path>":
 * a program that keeps its disk work off the GUI thread leaves it empty. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

extern ssize_t readlink(const char* path, char* buf, size_t size);
/* The calls this library stands in for, as the C library declares them. */
extern ssize_t write(int fd, const void* buf, size_t n);
extern ssize_t pwrite(int fd, const void* buf, size_t n, off_t at);
extern ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at);
extern int fsync(int fd);
extern int fdatasync(int fd);

static int slowFile(int fd, char* path, size_t size)
{
    const char* match = getenv("SLOWDISK_MATCH");
    const char* sw = getenv("SLOWDISK_SWITCH");
    struct stat st;
    char link[64];
    ssize_t n;
    if (!match || !*match)
        return 0;
    if (sw && *sw && stat(sw, &st) != 0)
        return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    n = readlink(link, path, size - 1);
    if (n <= 0)
        return 0;
    path[n] = 0;
    while (*match) {
        const char* end = strchr(match, ',');
        const size_t len = end ? (size_t)(end - match) : strlen(match);
        if (len > 0 && memmem(path, (size_t)n, match, len))
            return 1;
        if (!end)
            break;
        match = end + 1;
    }
    return 0;
}

static void report(const char* path, long wait)
{
    const char* to = getenv("SLOWDISK_REPORT");
    int fd;
    if (!to || !*to || syscall(SYS_gettid) != getpid())
        return;
    fd = open(to, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    dprintf(fd, "main thread %ld ms %s\n", wait, path);
    close(fd);
}

static void delay(int fd)
{
    const int saved = errno;
    char path[4096];
    if (slowFile(fd, path, sizeof path)) {
        const char* ms = getenv("SLOWDISK_MS");
        const long wait = ms ? atol(ms) : 2000;
        struct timespec t = {wait / 1000, (wait % 1000) * 1000000L};
        report(path, wait);
        while (nanosleep(&t, &t) != 0 && errno == EINTR) {
        }
    }
    errno = saved;
}

#define NEXT(name) ((name##_fn)dlsym(RTLD_NEXT, #name))

typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);
typedef ssize_t (*pwrite64_fn)(int, const void*, size_t, off_t);
typedef int (*fsync_fn)(int);
typedef int (*fdatasync_fn)(int);

ssize_t write(int fd, const void* buf, size_t n)
{
    static write_fn next;
    if (!next)
        next = NEXT(write);
    delay(fd);
    return next(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static pwrite_fn next;
    if (!next)
        next = NEXT(pwrite);
    delay(fd);
    return next(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at)
{
    static pwrite64_fn next;
    if (!next)
        next = NEXT(pwrite64);
    delay(fd);
    return next(fd, buf, n, at);
}

int fsync(int fd)
{
    static fsync_fn next;
    if (!next)
        next = NEXT(fsync);
    delay(fd);
    return next(fd);
}

int fdatasync(int fd)
{
    static fdatasync_fn next;
    if (!next)
        next = NEXT(fdatasync);
    delay(fd);
    return next(fd);
}
