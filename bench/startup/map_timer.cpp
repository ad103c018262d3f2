// Starts a program and prints how long it took, from the start, until it
// mapped its first top-level window, and the program's peak resident memory.
//
//   map_timer SETTLE_MS PROGRAM [ARGUMENTS...]
//
// prints "MILLISECONDS KILOBYTES". The program is left running SETTLE_MS
// after the window appears, so that its first paint counts towards its
// memory, and is then ended with SIGTERM. The X server should run nothing
// else: any new top-level window counts as the program's.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

double Milliseconds(const timespec& from, const timespec& to)
{
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 + static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e6;
}

// Waits for a window that is neither a menu nor a tooltip to be mapped as a
// child of the root window. False when the program ends first or after 30 s.
bool WaitForMap(Display* display, pid_t pid)
{
    const int fd = ConnectionNumber(display);
    for (int waited = 0; waited < 30000;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display) &&
                !event.xmap.override_redirect)
                return true;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 10);
        waited += 10;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SETTLE_MS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const int settle = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "map_timer: cannot open the display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    timespec start, mapped;
    pid_t pid;
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror("map_timer: cannot start the program");
        return 2;
    }
    const bool ok = WaitForMap(display, pid);
    clock_gettime(CLOCK_MONOTONIC, &mapped);
    if (ok)
        usleep(static_cast<useconds_t>(settle) * 1000);

    kill(pid, SIGTERM);
    int status;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    XCloseDisplay(display);
    if (!ok) {
        std::fprintf(stderr, "map_timer: %s mapped no window\n", argv[2]);
        return 1;
    }
    std::printf("%.3f %ld\n", Milliseconds(start, mapped), usage.ru_maxrss);
    return 0;
}
