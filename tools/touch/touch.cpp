// touch: write touch-screen input_event records to the touch path (an evdev
// FIFO), with the timing of a finger.
//   touch [--device PATH] tap X Y
//   touch [--device PATH] long X Y [HOLD_MS]          (default 800 ms)
//   touch [--device PATH] drag X1 Y1 X2 Y2 [MS]       (default 400 ms)
//   touch [--device PATH] scroll X1 Y1 X2 Y2 [MS]     a drag that stops before
//                                                      the finger lifts
//   touch [--device PATH] swipe left|right|up|down [X Y]
// Several gestures may follow each other on one command line.
// PATH defaults to $LV_LINUX_EVDEV_POINTER_DEVICE. On a FIFO each press and
// release waits until the reader has taken it.
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
int g_fd = -1;
const int kStepMs = 16;
const int kReadWaitMs = 20000;
// Readings of a finger at rest before it lifts at the end of a scroll: the
// graphics library halves its throw at each reading, so after these the
// content stops where the finger left it, without sliding on.
const int kRestReadings = 10;

void sleep_ms(int ms)
{
    usleep(static_cast<useconds_t>(ms) * 1000);
}

// Sends the records in order, resuming after a short write. The descriptor is non-blocking, so a
// full FIFO gives EAGAIN, and the loop waits 1 ms for the reader to drain it and tries again.
// Other errors, apart from EINTR, end the gesture with false.
bool emit(const std::vector<input_event> & evs)
{
    /* One frame per write, so a reader never sees half of it. */
    const char * p = reinterpret_cast<const char *>(evs.data());
    size_t left = evs.size() * sizeof(input_event);
    while(left) {
        ssize_t n = write(g_fd, p, left);
        if(n < 0) {
            if(errno == EINTR) continue;
            if(errno == EAGAIN) {
                sleep_ms(1);
                continue;
            }
            std::perror("touch: write");
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

input_event ev(uint16_t type, uint16_t code, int32_t value)
{
    input_event e;
    // Clears the whole record first, so no stray stack bytes are written out with it.
    std::memset(&e, 0, sizeof(e));
    gettimeofday(&e.time, nullptr);
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

/* Waits until the reader has taken everything written to a FIFO, as a
 * finger that lifts only after the panel has been read. The robot's driver
 * reads all that is queued and keeps the last state, so a press and release
 * read together would be no touch at all. Other paths are not waited for. */
bool wait_read()
{
    for(int i = 0; i < kReadWaitMs; i++) {
        int queued = 0;
        if(ioctl(g_fd, FIONREAD, &queued) != 0 || queued == 0) return true;
        sleep_ms(1);
    }
    std::fprintf(stderr, "touch: the reader took nothing for %d s\n", kReadWaitMs / 1000);
    return false;
}

bool down(int x, int y)
{
    return emit({ev(EV_ABS, ABS_MT_TRACKING_ID, 1), ev(EV_ABS, ABS_MT_POSITION_X, x), ev(EV_ABS, ABS_MT_POSITION_Y, y),
                 ev(EV_ABS, ABS_X, x), ev(EV_ABS, ABS_Y, y), ev(EV_KEY, BTN_TOUCH, 1), ev(EV_SYN, SYN_REPORT, 0)}) &&
           wait_read();
}

bool move(int x, int y)
{
    return emit({ev(EV_ABS, ABS_MT_POSITION_X, x), ev(EV_ABS, ABS_MT_POSITION_Y, y), ev(EV_ABS, ABS_X, x),
                 ev(EV_ABS, ABS_Y, y), ev(EV_SYN, SYN_REPORT, 0)});
}

bool up()
{
    return emit({ev(EV_ABS, ABS_MT_TRACKING_ID, -1), ev(EV_KEY, BTN_TOUCH, 0), ev(EV_SYN, SYN_REPORT, 0)}) && wait_read();
}

/* A finger moving from (x1, y1) to (x2, y2) in about `ms`. With `rest`
 * each step is read on its own and the finger then stays still for
 * kRestReadings readings before it lifts, so what it scrolls ends where it
 * let go, whatever the reader's pace. */
bool drag(int x1, int y1, int x2, int y2, int ms, bool rest = false)
{
    if(!down(x1, y1)) return false;
    sleep_ms(50);
    int steps = ms / kStepMs;
    if(steps < 1) steps = 1;
    for(int i = 1; i <= steps; i++) {
        if(!move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps)) return false;
        if(rest && !wait_read()) return false;
        sleep_ms(kStepMs);
    }
    for(int i = 0; rest && i < kRestReadings; i++)
        if(!move(x2, y2) || !wait_read()) return false;
    sleep_ms(30);
    return up();
}

int usage()
{
    std::fprintf(stderr,
                 "usage: touch [--device PATH] GESTURE...\n"
                 "  tap X Y | long X Y [HOLD_MS] | drag X1 Y1 X2 Y2 [MS] | scroll X1 Y1 X2 Y2 [MS] |\n"
                 "  swipe left|right|up|down [X Y]\n");
    return 2;
}

// Accepts only text that strtol consumes to the end: "-5" passes, "12a" and "" do not. This is how
// main() tells an optional number from the name of the next gesture.
bool is_number(const char * s)
{
    if(!s || !*s) return false;
    char * end;
    std::strtol(s, &end, 10);
    return *end == '\0';
}

int num(char ** argv, int i)
{
    return static_cast<int>(std::strtol(argv[i], nullptr, 10));
}

bool open_path(const char * path)
{
    /* Wait up to 5 s for the reader of a FIFO. */
    for(int i = 0; i < 500; i++) {
        g_fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if(g_fd >= 0) return true;
        // A non-blocking write-only open of a FIFO fails with ENXIO while nobody has it open for
        // reading. Only that is worth retrying, 500 times at 10 ms; other errors end the wait at
        // once.
        if(errno != ENXIO) break;
        sleep_ms(10);
    }
    std::fprintf(stderr, "touch: cannot open %s: %s\n", path, std::strerror(errno));
    return false;
}
} // namespace

int main(int argc, char ** argv)
{
    int i = 1;
    const char * path = std::getenv("LV_LINUX_EVDEV_POINTER_DEVICE");
    if(i + 1 < argc && std::strcmp(argv[i], "--device") == 0) {
        path = argv[i + 1];
        i += 2;
    }
    if(path == nullptr || i >= argc) return usage();
    if(!open_path(path)) return 1;
    bool ok = true;
    while(ok && i < argc) {
        std::string cmd = argv[i++];
        auto have = [&](int n) {
            for(int k = 0; k < n; k++)
                if(i + k >= argc || !is_number(argv[i + k])) return false;
            return true;
        };
        if(cmd == "tap" && have(2)) {
            int x = num(argv, i), y = num(argv, i + 1);
            i += 2;
            ok = down(x, y);
            sleep_ms(80);
            ok = ok && up();
        }
        else if(cmd == "long" && have(2)) {
            int x = num(argv, i), y = num(argv, i + 1), hold = 800;
            i += 2;
            if(have(1)) hold = num(argv, i++);
            ok = down(x, y);
            sleep_ms(hold);
            ok = ok && up();
        }
        else if((cmd == "drag" || cmd == "scroll") && have(4)) {
            int x1 = num(argv, i), y1 = num(argv, i + 1), x2 = num(argv, i + 2), y2 = num(argv, i + 3), ms = 400;
            i += 4;
            if(have(1)) ms = num(argv, i++);
            ok = drag(x1, y1, x2, y2, ms, cmd == "scroll");
        }
        else if(cmd == "swipe" && i < argc) {
            std::string dir = argv[i++];
            int x = 160, y = 120;
            if(have(2)) {
                x = num(argv, i);
                y = num(argv, i + 1);
                i += 2;
            }
            int dx = dir == "left" ? -120 : dir == "right" ? 120 : 0;
            int dy = dir == "up" ? -100 : dir == "down" ? 100 : 0;
            if(dx == 0 && dy == 0) {
                close(g_fd);
                return usage();
            }
            ok = drag(x - dx / 2, y - dy / 2, x + dx / 2, y + dy / 2, 150);
        }
        else {
            close(g_fd);
            return usage();
        }
        sleep_ms(120);
    }
    close(g_fd);
    return ok ? 0 : 1;
}
