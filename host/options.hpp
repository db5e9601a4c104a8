// The command line of zav.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zav {

// The texts point into the program's arguments.
struct Options {
    const char* script = nullptr;  // null for standard input
    std::span<char*> arguments;

    // Unless they are given, these follow from where the script comes from.
    std::optional<bool> results;
    std::optional<bool> keep_going;

    std::vector<const char*> library_directories;
    const char* module_directory = nullptr;
    const char* output = nullptr;
    const char* log = nullptr;

    bool echo = false;
    bool banner = false;
    bool allow_subnormal = false;
    bool trace_parser = false;
    bool trace_variables = false;
    bool trace_objects = false;
    bool music = false;
    bool version = false;
    bool help = false;

    std::string complaint;  // what is wrong with the command line, if anything
};

// `words` leaves out the program's name.
Options parse_options(std::span<char*> words);

void print_help();

}  // namespace zav
