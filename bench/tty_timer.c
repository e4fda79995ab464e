// Times a key press in an interactive shell that runs in a tmux session
// named "tty" (tests/shell/tty.sh starts one): from the moment the key is
// sent until the screen shows the text wanted before the cursor.
//
//   tty_timer SOCKET SECONDS STEP...
//
// Steps, done in order:
//   wait TEXT       until the text before the cursor ends with TEXT and the
//                   terminal has then been quiet for 0.3 s (the shell is
//                   done drawing); at most 60 s
//   type TEXT       types TEXT as it is
//   paste FILE      pastes the contents of FILE, bracketed if the shell
//                   asked for it, as a terminal pastes
//   time KEY TEXT   presses KEY (tmux's name: Tab) and prints the
//                   milliseconds until the text before the cursor ends with
//                   TEXT, or "timeout" after SECONDS
//
// "The text before the cursor": the screen's rows from the top down to the
// cursor's, that row cut at the cursor, trailing blanks dropped; a line that
// wraps is then whole. Exits 1 when a wait fails or the session ends.
//
// It attaches to the session as a control-mode client (`tmux -C`), which
// tmux tells of every output of the shell as it happens: the screen is read
// again only after output, with no polling while the shell works, and the
// time is taken when tmux has shown a screen with the text, within about a
// millisecond of the shell writing it.
#define _GNU_SOURCE
#include <errno.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

static int to_tmux = -1, from_tmux = -1;

static void fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fputs("tty_timer: ", stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  exit(1);
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// --- The control client's lines ----------------------------------------------

// A line from tmux; only its start is kept (an output notification may be
// megabytes long, and only its first word is read).
enum { line_cap = 1 << 16 };
static char line[line_cap];
static size_t line_length;
static int line_ready;

static char input[1 << 16];
static size_t input_start, input_end;

// Reads the next line into `line` if one is complete within `timeout`
// seconds; returns 1 then, 0 on timeout.
static int next_line(double timeout) {
  double deadline = now() + timeout;
  if (line_ready) {
    line_ready = 0;
    line_length = 0;
  }
  for (;;) {
    while (input_start < input_end) {
      char c = input[input_start++];
      if (c == '\n') {
        line[line_length < line_cap ? line_length : line_cap - 1] = '\0';
        line_ready = 1;
        return 1;
      }
      if (line_length < line_cap - 1) line[line_length] = c;
      line_length++;
    }
    double left = deadline - now();
    if (left <= 0) return 0;
    struct pollfd p = {from_tmux, POLLIN, 0};
    int ready = poll(&p, 1, (int)(left * 1000) + 1);
    if (ready < 0 && errno != EINTR) fail("poll: %s", strerror(errno));
    if (ready <= 0) continue;
    ssize_t got = read(from_tmux, input, sizeof input);
    if (got <= 0) fail("tmux ended (did the shell exit?)");
    input_start = 0;
    input_end = (size_t)got;
  }
}

// --- Commands and their answers ----------------------------------------------

// What the blocks of output still to come answer, in the order sent.
enum answer { ignored, cursor, screen };
static enum answer pending[16];
static int pending_count;

static void send_command(enum answer kind, const char* command) {
  if (pending_count == (int)(sizeof pending / sizeof pending[0])) fail("too many commands");
  pending[pending_count++] = kind;
  size_t length = strlen(command);
  char* text = malloc(length + 2);
  memcpy(text, command, length);
  text[length] = '\n';
  for (size_t done = 0; done < length + 1;) {
    ssize_t put = write(to_tmux, text + done, length + 1 - done);
    if (put < 0 && errno != EINTR) fail("write to tmux: %s", strerror(errno));
    if (put > 0) done += (size_t)put;
  }
  free(text);
}

// A word of tmux's command language: in single quotes, which take
// everything literally but themselves.
static char* quoted(const char* word) {
  if (strchr(word, '\'')) fail("a single quote in '%s'", word);
  char* text;
  if (asprintf(&text, "'%s'", word) < 0) fail("out of memory");
  return text;
}

static void command2(enum answer kind, const char* format, const char* word) {
  char *q = quoted(word), *command;
  if (asprintf(&command, format, q) < 0) fail("out of memory");
  send_command(kind, command);
  free(q);
  free(command);
}

// The last screen read: its rows, and where the cursor is.
static char* rows[1024];
static int row_count;
static long cursor_x, cursor_y;

// Events from tmux, as next_event returns them.
enum event { nothing, output, answered_screen };

// Handles one line from tmux within `timeout` seconds: a notification, or a
// whole block answering a command.
static enum event next_event(double timeout) {
  if (!next_line(timeout)) return nothing;
  if (strncmp(line, "%output ", 8) == 0) return output;
  if (strcmp(line, "%exit") == 0 || strncmp(line, "%exit ", 6) == 0) fail("the session ended");
  if (strncmp(line, "%begin ", 7) != 0) return nothing;
  // Blocks with flags 0 answer what the client did by itself (attaching).
  int ours = line_length > 2 && strcmp(line + line_length - 2, " 1") == 0;
  enum answer kind = ignored;
  if (ours) {
    if (pending_count == 0) fail("an answer to no command");
    kind = pending[0];
    memmove(pending, pending + 1, sizeof pending[0] * (size_t)--pending_count);
  }
  if (kind == screen) {
    for (int i = 0; i < row_count; i++) free(rows[i]);
    row_count = 0;
  }
  int failed = 0;
  for (;;) {
    while (!next_line(60)) {
    }
    if (strncmp(line, "%end ", 5) == 0) break;
    if (strncmp(line, "%error ", 7) == 0) {
      failed = 1;
      break;
    }
    if (kind == cursor)
      sscanf(line, "%ld %ld", &cursor_x, &cursor_y);
    else if (kind == screen && row_count < (int)(sizeof rows / sizeof rows[0]))
      rows[row_count++] = strdup(line);
  }
  if (failed && ours) fail("tmux refused a command");
  return kind == screen ? answered_screen : nothing;
}

static void ask_screen(void) {
  send_command(cursor, "display-message -p -t tty '#{cursor_x} #{cursor_y}'");
  send_command(screen, "capture-pane -p -N -t tty");
}

// Whether the text before the cursor on the last screen read ends with
// `want`.
static int screen_shows(const char* want) {
  if (cursor_y >= row_count) return 0;
  size_t size = 1;
  for (long y = 0; y <= cursor_y; y++) size += strlen(rows[y]);
  char* text = malloc(size);
  size_t length = 0;
  for (long y = 0; y < cursor_y; y++) {
    size_t n = strlen(rows[y]);
    memcpy(text + length, rows[y], n);
    length += n;
  }
  // The cursor's row up to its column, counting a wide character as two.
  const char *row = rows[cursor_y], *p = row, *end = row + strlen(row);
  mbstate_t state = {0};
  for (long cells = 0; p < end && cells < cursor_x;) {
    wchar_t c;
    size_t n = mbrtowc(&c, p, (size_t)(end - p), &state);
    if (n == (size_t)-1 || n == (size_t)-2 || n == 0) {
      n = 1;
      memset(&state, 0, sizeof state);
      cells++;
    } else {
      int w = wcwidth(c);
      cells += w > 0 ? w : 0;
    }
    memcpy(text + length, p, n);
    length += n;
    p += n;
  }
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) length--;
  size_t w = strlen(want);
  int shows = length >= w && memcmp(text + length - w, want, w) == 0;
  free(text);
  return shows;
}

// --- Steps -----------------------------------------------------------------

static void wait_for(const char* want) {
  const double quiet = 0.3, deadline = now() + 60;
  for (;;) {
    // Quiet first: no output for `quiet` seconds.
    double last = now();
    while (now() - last < quiet) {
      if (now() > deadline) fail("no '%s' before the cursor within 60 s", want);
      if (next_event(last + quiet - now()) == output) last = now();
    }
    // Then a screen with no output since it was asked for.
    ask_screen();
    int changed = 0;
    enum event e;
    while ((e = next_event(60)) != answered_screen) changed |= e == output;
    if (!changed && screen_shows(want)) return;
  }
}

static void time_key(const char* key, const char* want, double timeout) {
  while (pending_count > 0) next_event(60);
  double start = now(), deadline = start + timeout;
  command2(ignored, "send-keys -t tty %s", key);
  // A screen is asked for after output, one at a time; output while one is
  // on its way asks for another. Every 50 ms without output asks too.
  int asked = 0, stale = 0;
  for (;;) {
    double left = deadline - now();
    if (left <= 0) {
      puts("timeout");
      return;
    }
    enum event e = next_event(left < 0.05 ? left : 0.05);
    if (e == answered_screen) {
      asked = 0;
      if (screen_shows(want)) {
        printf("%.1f\n", (now() - start) * 1000);
        return;
      }
      if (!stale) continue;
      stale = 0;
    } else if (e == output && asked) {
      stale = 1;
      continue;
    } else if (asked) {
      continue;
    }
    ask_screen();
    asked = 1;
  }
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: tty_timer SOCKET SECONDS STEP...\n");
    return 2;
  }
  setlocale(LC_CTYPE, "C.UTF-8");
  signal(SIGPIPE, SIG_IGN);
  double timeout = atof(argv[2]);

  int down[2], up[2];
  if (pipe(down) || pipe(up)) fail("pipe: %s", strerror(errno));
  pid_t client = fork();
  if (client < 0) fail("fork: %s", strerror(errno));
  if (client == 0) {
    dup2(down[0], 0);
    dup2(up[1], 1);
    close(down[0]);
    close(down[1]);
    close(up[0]);
    close(up[1]);
    execlp("tmux", "tmux", "-S", argv[1], "-C", "attach-session", "-t", "tty", (char*)NULL);
    _exit(127);
  }
  close(down[0]);
  close(up[1]);
  to_tmux = down[1];
  from_tmux = up[0];

  for (int i = 3; i < argc; i++) {
    const char* step = argv[i];
    if (strcmp(step, "wait") == 0 && i + 1 < argc) {
      wait_for(argv[++i]);
    } else if (strcmp(step, "type") == 0 && i + 1 < argc) {
      command2(ignored, "send-keys -t tty -l -- %s", argv[++i]);
    } else if (strcmp(step, "paste") == 0 && i + 1 < argc) {
      command2(ignored, "load-buffer -b tty-timer %s", argv[++i]);
      send_command(ignored, "paste-buffer -p -d -b tty-timer -t tty");
    } else if (strcmp(step, "time") == 0 && i + 2 < argc) {
      time_key(argv[i + 1], argv[i + 2], timeout);
      i += 2;
    } else {
      fail("unknown step '%s'", step);
    }
  }
  fflush(stdout);
  close(to_tmux);
  waitpid(client, NULL, 0);
  return 0;
}
