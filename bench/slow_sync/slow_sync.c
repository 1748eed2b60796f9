// A disk whose writes are slow to reach the platter: fsync and fdatasync wait before doing their work.
// Loaded ahead of the C library (linked into a benchmark, or named in LD_PRELOAD for a program), it
// stands in for a busy or failing disk, a network home folder or a laptop's disk spinning up.
#define _GNU_SOURCE
#include "slow_sync.h"

#include <dlfcn.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <time.h>

static atomic_int delayMs = -1;
static atomic_long syncs = 0;

static int currentDelayMs(void)
{
    int delay = atomic_load(&delayMs);
    if (delay < 0) {
        const char *given = getenv("HL_SLOW_SYNC_MS");
        delay = given ? atoi(given) : 250;
        atomic_store(&delayMs, delay);
    }
    return delay;
}

static void waitForDisk(void)
{
    atomic_fetch_add(&syncs, 1);
    const int delay = currentDelayMs();
    struct timespec wait = {.tv_sec = delay / 1000, .tv_nsec = (long)(delay % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

void hl_slow_sync_set_delay_ms(int milliseconds)
{
    atomic_store(&delayMs, milliseconds);
}

long hl_slow_sync_count(void)
{
    return atomic_load(&syncs);
}

int fsync(int fd)
{
    static int (*next)(int);
    if (!next)
        next = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    waitForDisk();
    return next(fd);
}

int fdatasync(int fd)
{
    static int (*next)(int);
    if (!next)
        next = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    waitForDisk();
    return next(fd);
}
