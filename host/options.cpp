// One table describes the options, for reading them and for the help. They end at the script's name.
#include "host/options.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace zav {
namespace {

// Turns the words of the command line into an Options record by way of a table whose rows pair a
// spelling with the function that applies it. parse_options takes words off the front of a span,
// read_option looks each one up and applies it, and print_help walks the same rows. Errors are not
// returned but left in the complaint field, which also ends the parsing.
struct Option {
    std::string_view name;
    const char* value_name;  // null if it takes no value
    void (*apply)(Options& options, const char* value);
    const char* help;
};

template <auto member, bool setting = true>
void turn(Options& options, const char*) {
    // For the optional fields, storing false differs from storing nothing: --no-results overrides
    // the default that an absent option would leave in place.
    options.*member = setting;
}

template <auto member>
void store(Options& options, const char* value) {
    options.*member = value;
}

void add_library_directory(Options& options, const char* value) {
    options.library_directories.push_back(value);
}

void add_trace(Options& options, const char* value) {
    const std::string subject = value;
    if (subject == "parser") {
        options.trace_parser = true;
    } else if (subject == "variables") {
        options.trace_variables = true;
    } else if (subject == "objects") {
        options.trace_objects = true;
    } else {
        options.complaint = "--trace takes parser, variables or objects, not '" + subject + "'";
    }
}

// Rows appear in the help in this order. Opposite options write the same field, so the later one
// on the command line wins.
constexpr Option kOptions[] = {
    {"--results", nullptr, turn<&Options::results>, "print the results of each line"},
    {"--no-results", nullptr, turn<&Options::results, false>, "do not print them"},
    {"--keep-going", nullptr, turn<&Options::keep_going>, "go on after an error or uncaught exception"},
    {"--stop-on-error", nullptr, turn<&Options::keep_going, false>, "end at the first one, with status 1"},
    {"--echo", nullptr, turn<&Options::echo>, "print each line that is read"},
    {"--banner", nullptr, turn<&Options::banner>, "describe the machine first and the times last"},
    {"-I", "DIR", add_library_directory, "look for script libraries in DIR first; repeatable"},
    {"--modules", "DIR", store<&Options::module_directory>, "look for plug-in modules in DIR instead"},
    {"-o", "FILE", store<&Options::output>, "write the output to FILE"},
    {"--log", "FILE", store<&Options::log>, "append diagnostics to FILE"},
    {"--allow-subnormal", nullptr, turn<&Options::allow_subnormal>, "keep subnormal results as Floats"},
    {"--trace", "WHAT", add_trace, "trace the parser, or the deletion of variables or objects"},
    {"--music", nullptr, turn<&Options::music>, "play music meanwhile"},
    {"--version", nullptr, turn<&Options::version>, "print the version"},
    {"--help", nullptr, turn<&Options::help>, "print this help"},
};

// Null when there are no more words.
const char* take(std::span<char*>& words) {
    if (words.empty()) return nullptr;
    const char* first = words.front();
    words = words.subspan(1);
    return first;
}

void read_option(Options& options, const std::string& name, std::span<char*>& words) {
    // Names must match whole, so -Idir and --log=FILE are unknown options; a value is always a
    // word of its own.
    const Option* option = std::ranges::find(kOptions, name, &Option::name);
    if (option == std::end(kOptions)) {
        options.complaint = "unknown option '" + name + "'";
    } else if (!option->value_name) {
        option->apply(options, nullptr);
    } else if (const char* value = take(words)) {
        option->apply(options, value);
    } else {
        options.complaint = "option '" + name + "' needs a value";
    }
}

}  // namespace

Options parse_options(std::span<char*> words) {
    Options options;
    // In -I a job -o b, the first two words form an option, job becomes the script, and -o and b
    // are left over as its arguments.
    while (options.complaint.empty() && !words.empty()) {
        const char* word = take(words);
        const std::string_view text = word;
        // The script stays null, which means standard input, and the remaining words become
        // arguments.
        if (text == "-") break;
        if (text == "--" || !text.starts_with('-')) {
            // After -- the next word is the script even if it starts with a dash. If none follows,
            // take gives null and standard input is read.
            options.script = text == "--" ? take(words) : word;
            break;
        }
        read_option(options, word, words);
    }
    options.arguments = words;
    return options;
}

void print_help() {
    // puts adds a newline to the one that ends the text, which leaves a blank line above the
    // table.
    std::puts(
        "Usage: zav [options] [script | -] [arguments]\n"
        "\n"
        "Runs a script, which finds its arguments in $*. The defaults are --no-results and\n"
        "--stop-on-error for a file, and --results and --keep-going for standard input.\n");
    for (const Option& option : kOptions) {
        std::string spelling(option.name);
        if (option.value_name) spelling.append(" ").append(option.value_name);
        // The longest spelling, --allow-subnormal, has 17 characters, so a width of 19 keeps the
        // help texts aligned; a longer one would need more.
        std::printf("  %-19s%s\n", spelling.c_str(), option.help);
    }
}

}  // namespace zav
