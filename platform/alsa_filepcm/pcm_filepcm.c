/*
 * "filepcm": an ALSA PCM that stands in for a sound card in tests.
 *
 * Capture reads raw interleaved S16_LE samples from a file (silence after its
 * end); playback appends what it is given to a file. Both run paced by the
 * monotonic clock, so the application sees a device that moves at the
 * stream's sample rate. A late application stalls the device instead of
 * causing an xrun, so no data is lost or invented.
 *
 *   pcm_type.filepcm { lib "/path/libasound_module_pcm_filepcm.so" }
 *   pcm.!default { type filepcm capture "/path/in.raw" playback "/path/out.raw" }
 *
 * A direction whose file is not configured cannot be opened.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

/* One exists per opened PCM. The plugin function allocates it, io.private_data leads the callbacks
   back to it, and filepcm_close frees it. */
typedef struct {
  snd_pcm_ioplug_t io;
  int data_fd;
  /* Polled by the application. It gives a wake-up once per period but does not set the pace, which
     filepcm_pointer takes from the clock. */
  int timer_fd;
  /* Stays set once the capture file has run out, so later transfers give silence without reading
     again. */
  int at_eof;
  uint64_t start_ns;
  uint64_t frames_done;   /* frames moved by the device since start */
  uint64_t frames_stall;  /* frames of time lost while the device stalled */
} filepcm_t;

static uint64_t now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

/* Fires first after period_ns and then at that interval; 0 disarms the timer. Seconds are split
   off because tv_nsec must stay below one billion: 1500000000 ns becomes 1 s and 500000000 ns. */
static void set_timer(filepcm_t *f, uint64_t period_ns) {
  struct itimerspec spec;
  memset(&spec, 0, sizeof spec);
  spec.it_value.tv_sec = (time_t)(period_ns / 1000000000ull);
  spec.it_value.tv_nsec = (long)(period_ns % 1000000000ull);
  spec.it_interval = spec.it_value;
  timerfd_settime(f->timer_fd, 0, &spec, NULL);
}

/* The frame counts restart together with start_ns, since filepcm_pointer compares them with the
   time passed since then. For 1024 frames at 16000 Hz the period is 64000000 ns. */
static int filepcm_start(snd_pcm_ioplug_t *io) {
  filepcm_t *f = io->private_data;
  f->start_ns = now_ns();
  f->frames_done = 0;
  f->frames_stall = 0;
  uint64_t period_ns = (uint64_t)io->period_size * 1000000000ull / io->rate;
  /* Zero would disarm the timer and leave the application without wake-ups, so 1 ms is used. */
  if (period_ns == 0) period_ns = 1000000;
  set_timer(f, period_ns);
  return 0;
}

static int filepcm_stop(snd_pcm_ioplug_t *io) {
  filepcm_t *f = io->private_data;
  set_timer(f, 0);
  return 0;
}

/* Works out how many frames the clock owes and moves as many as the buffer allows; the rest is
   booked as stall so that it is not caught up later. With 1000 frames elapsed, 600 done and 100
   stalled, 300 are due; if 200 are available, done becomes 800 and stall 200, again 1000 together. */
static snd_pcm_sframes_t filepcm_pointer(snd_pcm_ioplug_t *io) {
  filepcm_t *f = io->private_data;
  if (io->buffer_size == 0) return 0;
  if (io->state != SND_PCM_STATE_RUNNING && io->state != SND_PCM_STATE_DRAINING)
    return (snd_pcm_sframes_t)(io->hw_ptr % io->buffer_size);
  uint64_t elapsed = (now_ns() - f->start_ns) * io->rate / 1000000000ull;
  uint64_t due = elapsed > f->frames_done + f->frames_stall
                     ? elapsed - f->frames_done - f->frames_stall
                     : 0;
  /* Playback may not pass what was written, capture may not overwrite what
   * was not read; one frame stays free so that a full turn of the buffer is
   * never mistaken for none. */
  uint64_t limit = snd_pcm_ioplug_hw_avail(io, io->hw_ptr, io->appl_ptr);
  /* In a 1024-frame buffer, a step of 1024 would return the same position as a step of 0, so at
     most 1023 frames move at once. */
  if (limit >= io->buffer_size) limit = io->buffer_size - 1;
  uint64_t step = due < limit ? due : limit;
  f->frames_stall += due - step;
  f->frames_done += step;
  return (snd_pcm_sframes_t)((io->hw_ptr + step) % io->buffer_size);
}

/* ALSA gives first and step in bits: with 16-bit stereo, step is 32, so offset 10 lies 40 bytes
   in. Channel 0 is enough because set_constraints offers interleaved access alone. */
static char *area_address(const snd_pcm_channel_area_t *areas, snd_pcm_uframes_t offset) {
  return (char *)areas[0].addr + (areas[0].first + areas[0].step * offset) / 8;
}

static snd_pcm_sframes_t filepcm_transfer(snd_pcm_ioplug_t *io,
                                          const snd_pcm_channel_area_t *areas,
                                          snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
  filepcm_t *f = io->private_data;
  char *buf = area_address(areas, offset);
  size_t bytes = (size_t)size * io->channels * 2;
  size_t done = 0;
  if (io->stream == SND_PCM_STREAM_PLAYBACK) {
    /* write may take part of the data or be interrupted by a signal, so it repeats until all bytes
       are out. */
    while (done < bytes) {
      ssize_t n = write(f->data_fd, buf + done, bytes - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -EIO;
      done += (size_t)n;
    }
  } else {
    while (done < bytes && !f->at_eof) {
      ssize_t n = read(f->data_fd, buf + done, bytes - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -EIO;
      if (n == 0) f->at_eof = 1;
      done += (size_t)n;
    }
    /* Fills what the file could not supply: if 1000 of 1920 bytes were read, the last 920 become
       silence. */
    memset(buf + done, 0, bytes - done);
  }
  return (snd_pcm_sframes_t)size;
}

/* The timer descriptor signals expiry as readable, so for playback its POLLIN has to be reported
   as POLLOUT. */
static int filepcm_poll_revents(snd_pcm_ioplug_t *io, struct pollfd *pfd, unsigned int nfds,
                                unsigned short *revents) {
  filepcm_t *f = io->private_data;
  uint64_t ticks;
  *revents = 0;
  if (nfds < 1) return 0;
  if (pfd[0].revents & POLLIN) {
    /* Reading clears the expiry; otherwise the descriptor would stay readable and poll would
       return at once. The loop ends because the timer is non-blocking. */
    while (read(f->timer_fd, &ticks, sizeof ticks) > 0) {
    }
    *revents = io->stream == SND_PCM_STREAM_PLAYBACK ? POLLOUT : POLLIN;
  }
  return 0;
}

static int filepcm_close(snd_pcm_ioplug_t *io) {
  filepcm_t *f = io->private_data;
  close(f->data_fd);
  close(f->timer_fd);
  free(f);
  return 0;
}

static const snd_pcm_ioplug_callback_t filepcm_callback = {
    .start = filepcm_start,
    .stop = filepcm_stop,
    .pointer = filepcm_pointer,
    .transfer = filepcm_transfer,
    .close = filepcm_close,
    .poll_revents = filepcm_poll_revents,
};

/* Limits negotiation to what filepcm_transfer handles, 16-bit interleaved samples. Evaluation
   stops at the first failing call, whose error is returned. */
static int set_constraints(snd_pcm_ioplug_t *io) {
  static const unsigned int access[] = {SND_PCM_ACCESS_MMAP_INTERLEAVED,
                                        SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned int format[] = {SND_PCM_FORMAT_S16_LE};
  int err;
  if ((err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 2, access)) < 0 ||
      (err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, format)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 48000)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64,
                                             1 << 20)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 256,
                                             4 << 20)) < 0 ||
      (err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64)) < 0)
    return err;
  return 0;
}

SND_PCM_PLUGIN_DEFINE_FUNC(filepcm) {
  snd_config_iterator_t i, next;
  const char *capture = NULL;
  const char *playback = NULL;
  (void)root;
  snd_config_for_each(i, next, conf) {
    snd_config_t *n = snd_config_iterator_entry(i);
    const char *id;
    if (snd_config_get_id(n, &id) < 0) continue;
    if (strcmp(id, "comment") == 0 || strcmp(id, "type") == 0 || strcmp(id, "hint") == 0)
      continue;
    if (strcmp(id, "capture") == 0) {
      if (snd_config_get_string(n, &capture) < 0) return -EINVAL;
      continue;
    }
    if (strcmp(id, "playback") == 0) {
      if (snd_config_get_string(n, &playback) < 0) return -EINVAL;
      continue;
    }
    SNDERR("filepcm: unknown field %s", id);
    return -EINVAL;
  }
  const char *path = stream == SND_PCM_STREAM_PLAYBACK ? playback : capture;
  if (path == NULL) return -ENODEV;

  filepcm_t *f = calloc(1, sizeof *f);
  if (f == NULL) return -ENOMEM;
  f->data_fd = stream == SND_PCM_STREAM_PLAYBACK
                   ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
                   : open(path, O_RDONLY | O_CLOEXEC);
  if (f->data_fd < 0) {
    /* Saved first, since the clean-up may change errno. */
    int err = -errno;
    free(f);
    return err;
  }
  f->timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (f->timer_fd < 0) {
    int err = -errno;
    close(f->data_fd);
    free(f);
    return err;
  }
  f->io.version = SND_PCM_IOPLUG_VERSION;
  f->io.name = "file-backed test PCM";
  f->io.callback = &filepcm_callback;
  f->io.private_data = f;
  f->io.poll_fd = f->timer_fd;
  f->io.poll_events = POLLIN;
  f->io.mmap_rw = 0;
  int err = snd_pcm_ioplug_create(&f->io, name, stream, mode);
  if (err < 0) {
    /* Creation failed, so there is no PCM whose closing would run filepcm_close, and everything is
       released by hand. */
    close(f->data_fd);
    close(f->timer_fd);
    free(f);
    return err;
  }
  err = set_constraints(&f->io);
  if (err < 0) {
    /* Deleting closes the PCM, which runs filepcm_close; freeing f here as well would release it
       twice. */
    snd_pcm_ioplug_delete(&f->io);
    return err;
  }
  *pcmp = f->io.pcm;
  return 0;
}

SND_PCM_PLUGIN_SYMBOL(filepcm);
