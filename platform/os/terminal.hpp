// The terminal behind standard input and output, key by key.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

namespace zav::os {

struct TerminalSize {
    int columns;
    int rows;
};

// Nothing when standard output is no terminal.
std::optional<TerminalSize> terminal_size();

// While it lives, keys arrive at once and unechoed, Ctrl-C among them. The earlier mode comes back at its
// end, and also when a signal that asks the process to stop ends it first. One may exist at a time.
class RawInput {
public:
    RawInput();
    RawInput(const RawInput&) = delete;
    ~RawInput();

    // The local modes of termios as they were; 0 when standard input is no terminal.
    uint32_t earlier_mode() const;

private:
    bool active_;
};

// kNone is the end of the input.
enum class NamedKey { kNone, kDelete, kUp, kDown, kRight, kLeft, kEnd, kHome };

using Key = std::variant<unsigned char, NamedKey>;

// Waits for a key, passing over the escape sequences of keys that have no name here. Takes no byte beyond
// the key, so what was typed ahead stays for the next reader.
Key read_key();

}  // namespace zav::os
