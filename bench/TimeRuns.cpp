// Times whole runs of several commands, interleaved: run i starts each
// command once, in an order shuffled anew for each run (from a fixed seed,
// so that a run of the bench repeats its orders), so that neither a slow
// spell of the machine nor the end of the command before (a background
// process that ends when the next copy takes the clipboard) falls on one
// command more than on another. A fixed rotation would give every command
// the same predecessor all through. No shell starts any of them: each is
// spawned directly, its standard input a file (the same for every
// command), its output and errors /dev/null. A run lasts from the spawn
// until the command's first process has exited, as a script calling it
// waits; background processes it leaves are not waited for.
//
//   time-runs OUTPUT RUNS WARMUPS INPUT -- NAME PROGRAM [ARG...] [-- NAME PROGRAM [ARG...]]...
//
// An argument "@FILE" stands for the contents of FILE: a text too long to
// be part of another command line. OUTPUT gets one line per command: its
// NAME, then the time of each run in seconds, in the order of the runs.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<double> seconds;
};

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One run of `command`; its duration in seconds, or a negative number if it
// could not start or did not exit with status 0.
double runOnce(const Command& command, const char* input) {
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    int status = 0;
    const bool ran = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                     waitpid(child, &status, 0) == child;
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 8 || std::string(argv[5]) != "--") {
        std::fprintf(stderr, "usage: %s OUTPUT RUNS WARMUPS INPUT -- NAME PROGRAM [ARG...] [-- ...]...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[2]), warmups = std::atoi(argv[3]);
    const char* input = argv[4];
    std::vector<Command> commands;
    for (int i = 5; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            commands.emplace_back();
        } else if (commands.back().name.empty()) {
            commands.back().name = word;
        } else {
            commands.back().arguments.push_back(word.size() > 1 && word[0] == '@' ? contentsOf(word.substr(1)) : word);
        }
    }
    for (const Command& command : commands)
        if (command.arguments.empty()) {
            std::fprintf(stderr, "time-runs: %s has no program\n", command.name.c_str());
            return 2;
        }
    std::vector<std::size_t> order(commands.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::mt19937 shuffler(20261222);
    for (int run = -warmups; run < runs; ++run) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (const std::size_t index : order) {
            Command& command = commands[index];
            const double seconds = runOnce(command, input);
            if (seconds < 0) {
                std::fprintf(stderr, "time-runs: %s failed\n", command.name.c_str());
                return 1;
            }
            if (run >= 0) command.seconds.push_back(seconds);
        }
    }
    std::FILE* output = std::fopen(argv[1], "w");
    if (!output) return 1;
    for (const Command& command : commands) {
        std::fprintf(output, "%s", command.name.c_str());
        for (double seconds : command.seconds) std::fprintf(output, " %.9f", seconds);
        std::fprintf(output, "\n");
    }
    return std::fclose(output) == 0 ? 0 : 1;
}
