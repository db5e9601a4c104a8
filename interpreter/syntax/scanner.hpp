// The scanner of one input: the state and the actions behind the rules in scanner.l.
//
// It takes its text from the parser's input feed and never asks for more than the line it is working on.
// A lexical error is shown at once and scanning goes on; the grammar does not hear of it.
#pragma once

#include <zav/ast.h>
#include <zav/parser.h>

#include <span>
#include <string_view>
#include <zavxx/text.hpp>

#include "grammar.hpp"

namespace zav {

class Scanner {
public:
    explicit Scanner(zav_parser_t& parser) : parser_(parser) {}
    Scanner(const Scanner&) = delete;
    ~Scanner();

    Error open();

    // What yyparse and yylex take.
    void* handle() const { return handle_; }

    // Whether a lexical error was shown since the last time this was asked.
    bool take_error() { return std::exchange(failed_, false); }

    // ---- For the rules

    // `pending` is the length of the unfinished token in front of the buffer.
    size_t read(std::span<char> buffer, size_t pending);

    void locate(zav_location_t& location, uint32_t length) {
        const uint32_t column = std::exchange(parser_.column, parser_.column + length);
        location = {line_, static_cast<int>(column), line_, static_cast<int>(column + length - 1),
                    parser_.input_name};
    }

    // The location of a line feed carries the number of the line behind it.
    void start_line(zav_location_t& location);
    void rewind_column() { parser_.column = 1; }

    // Returns false if the input had ended already.
    bool end_input() { return std::exchange(parser_.state, ZAV_PARSER_EOF) != ZAV_PARSER_EOF; }

    zav_ast_symbol_t* symbol(std::string_view text, uint32_t kind) const {
        return zav_ast_symboln(text.data(), text.size(), kind, parser_.cycle_pool);
    }

    // The open string or symbol, as written.
    Text& literal() { return literal_; }
    zav_ast_symbol_t* decoded_string(const zav_location_t& location);

    ZAVKL_PRINTF(3, 4) void complain(const zav_location_t& location, const char* format, ...);

private:
    zav_parser_t& parser_;
    void* handle_ = nullptr;
    Text literal_;
    int line_ = 1;
    bool drained_ = false;
    bool failed_ = false;
};

}  // namespace zav
