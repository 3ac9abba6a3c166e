// A rider outside the game: it drives `airtime --run -` through a pipe, as a bot would. It reads the bike's
// position, holds the throttle key and lets go once the bike has gone 20 m, then ends the input and checks the
// game's exit code. Usage: live_rider AIRTIME [ARGS...] (the game's arguments; `--run -` is added).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Game {
  pid_t pid = -1;
  FILE* in = nullptr;   // the game's standard input
  FILE* out = nullptr;  // its standard output
};

std::optional<Game> Start(int argc, char** argv) {
  int toGame[2], fromGame[2];
  if (pipe(toGame) != 0 || pipe(fromGame) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toGame[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromGame[1], STDOUT_FILENO);
  for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> args(argv + 1, argv + argc);
  static char run[] = "--run", dash[] = "-";
  args.push_back(run);
  args.push_back(dash);
  args.push_back(nullptr);
  Game game;
  const int spawned = posix_spawn(&game.pid, argv[1], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(toGame[0]);
  close(fromGame[1]);
  if (spawned != 0) return std::nullopt;
  game.in = fdopen(toGame[1], "w");
  game.out = fdopen(fromGame[0], "r");
  return game;
}

void Send(const Game& game, const char* line) {
  std::fprintf(game.in, "%s\n", line);
  std::fflush(game.in);
}

// The bike's position from the answer to `print object bike0`; empty when the game said something else.
std::optional<std::array<double, 3>> ReadPosition(const Game& game) {
  char line[4096];
  if (!std::fgets(line, sizeof line, game.out)) return std::nullopt;
  const char* at = std::strstr(line, "\"position\":[");
  std::array<double, 3> p{};
  if (!at || std::sscanf(at, "\"position\":[%lf,%lf,%lf]", &p[0], &p[1], &p[2]) != 3) {
    std::fprintf(stderr, "live_rider: unexpected answer: %s", line);
    return std::nullopt;
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: live_rider AIRTIME [ARGS...]\n");
    return 2;
  }
  std::optional<Game> game = Start(argc, argv);
  if (!game) {
    std::fprintf(stderr, "live_rider: cannot start %s\n", argv[1]);
    return 1;
  }
  Send(*game, "load 2");
  Send(*game, "wait 2");
  Send(*game, "print object bike0");
  std::optional<std::array<double, 3>> start = ReadPosition(*game);
  if (!start) return 1;

  // Reacting every 10 frames, as a player does, within a minute of game time.
  bool moved = false;
  Send(*game, "hold-key Up");
  for (int look = 0; look < 360 && !moved; ++look) {
    Send(*game, "frames 10");
    Send(*game, "print object bike0");
    std::optional<std::array<double, 3>> now = ReadPosition(*game);
    if (!now) return 1;
    const double dx = (*now)[0] - (*start)[0], dz = (*now)[2] - (*start)[2];
    moved = std::hypot(dx, dz) >= 20;
    if (moved) std::printf("live_rider: 20 m after %d looks\n", look + 1);
  }
  Send(*game, "release-key Up");
  Send(*game, "expect scene 2");
  std::fclose(game->in);  // the end of input ends the run

  int status = 0;
  waitpid(game->pid, &status, 0);
  std::fclose(game->out);
  if (!moved) {
    std::fprintf(stderr, "live_rider: the bike never went 20 m with the throttle held\n");
    return 1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "live_rider: the game ended with status %d\n", status);
    return 1;
  }
  return 0;
}
