// The parser's current line: fetching it for the scanner, and showing it when something is wrong in it.
#include <zav/config.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zavkl/log.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <zavxx/error.hpp>

#include "interpreter/syntax/tree.hpp"

using namespace zav;

namespace {

constexpr size_t kLongestTracedToken = 100;

// Returns false when there is no further line.
bool fetch_line(zav_parser_t& parser) {
    if (Error error = zav_ses_read_input(parser.session, parser.line, sizeof parser.line)) {
        if (error->code != ZAVKL_EC_IO_EOF) {
            zavkl_error_handle(error, zav_ses_errhandler, parser.session);
            parser.state = ZAV_PARSER_READERR;
            ZavExitStatus = 1;
        }
        error.clear();
        return false;
    }
    if (ZavEcho) zav_ses_printf_r(parser.session, 0, "%s", parser.line);
    if (ZavDebugParser && ZavMainLog) zavkl_log_printf(ZavMainLog, "%s", parser.line);
    parser.line_pos = 0;
    parser.line_len = std::strlen(parser.line);
    return true;
}

// Carets under the token, and dots under the rest of a line of that length.
std::string marker_for(const zav_location_t& token, int line_length) {
    const auto run = [](char mark, int count) { return std::string(std::max(count, 0), mark); };
    return run('.', token.first_column - 1) + run('^', token.last_column - token.first_column + 1) +
           run('.', line_length - token.last_column - 1);
}

}  // namespace

uint32_t zav_parse_get_next_chars(zav_parser_t* parser, char* buffer, uint32_t size) {
    while (parser->line_pos >= parser->line_len) {
        if (!fetch_line(*parser)) return 0;
    }
    const uint32_t count = std::min(parser->line_len - parser->line_pos, size);
    std::memcpy(buffer, parser->line + parser->line_pos, count);
    parser->line_pos += count;
    return count;
}

void yyerror(const zav_location_t* location, zav_parser_t* parser, void*, const char* format, ...) {
    zav_session_t* session = parser->session;
    const bool at_end = parser->state == ZAV_PARSER_EOF;
    const auto length = static_cast<int>(parser->line_len);

    zav_ses_printf_r(session, 0, "%8d |%.*s........ !", at_end ? location->first_line : location->last_line,
                     length, parser->line);
    if (at_end) {
        zav_ses_printf_r(session, 0, "%s^-EOF\n", std::string(length, '.').c_str());
    } else {
        zav_ses_printf_r(session, 0, "%s   token [%d:%d] in '%s'\n", marker_for(*location, length).c_str(),
                         location->first_column, location->last_column, location->input_name);
    }

    zav_ses_printf_r(session, 0, "Error: ");
    va_list arguments;
    va_start(arguments, format);
    zav_ses_vprintf_r(session, 0, format, arguments);
    va_end(arguments);
    zav_ses_printf_r(session, 0, "\n\n");
}

void zav_parse_begin_token(const zav_location_t* location, void*, const char* text) {
    std::string shown(text, strnlen(text, kLongestTracedToken));
    std::ranges::transform(shown, shown.begin(), printable_or_mark);
    std::printf("Token '%s' at [%d:%d]\n", shown.c_str(), location->first_column, location->last_column);
}
