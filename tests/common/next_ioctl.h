/* The C library's ioctl, for a test's own ioctl() that answers some
 * requests itself and hands every other one on. Include it after defining
 * _GNU_SOURCE (for RTLD_NEXT). */
#pragma once

#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>

static inline int next_ioctl(int fd, unsigned long request, void * arg)
{
    typedef int (*ioctl_fn)(int, unsigned long, ...);
    static ioctl_fn next;
    if(next == NULL) next = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");
    if(next == NULL) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd, request, arg);
}
