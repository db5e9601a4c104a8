// The parser's current line: fetching it for the scanner, and showing it when something is wrong in it.
#include <zav/config.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zavkl/log.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <zavxx/error.hpp>

#include "interpreter/session/feed.hpp"
#include "interpreter/session/met.hpp"
#include "interpreter/session/session.hpp"
#include "interpreter/syntax/tree.hpp"

using namespace zav;

namespace {

constexpr size_t kLongestTracedToken = 100;

// A line longer than a piece shows this many errors, and then only how many more it held.
constexpr uint64_t kShownErrorsPerLongLine = 100;

bool ends_line(const zav_parser_t& parser) {
    return parser.line_len > 0 && parser.line[parser.line_len - 1] == '\n';
}

// Whether `line` holds less than the whole of its line.
bool is_piece_of_long_line(const zav_parser_t& parser) {
    return parser.line_offset > 0 || (parser.line_len + 1 == sizeof parser.line && !ends_line(parser));
}

// Returns false when there is no further line.
bool fetch_line(zav_parser_t& parser) {
    const bool continues = parser.line_len > 0 && !ends_line(parser);
    const uint32_t previous_length = parser.line_len;
    Result<size_t> read = read_input(*parser.session, parser.line);
    if (Error error = read.error()) {
        if (error->code != ZAVKL_EC_IO_EOF) {
            zavkl_error_handle(error, zav_ses_errhandler, parser.session);
            parser.state = ZAV_PARSER_READERR;
            ZavExitStatus = 1;
        }
        error.clear();
        return false;
    }
    if (continues) {
        parser.line_offset += previous_length;
    } else {
        finish_line_errors(parser);
        parser.line_offset = 0;
    }
    parser.line_pos = 0;
    parser.line_len = static_cast<uint32_t>(read.value());
    if (ZavEcho) zav_ses_write_r(parser.session, 0, parser.line, parser.line_len);
    if (ZavDebugParser && ZavMainLog) zavkl_log_printf(ZavMainLog, "%s", parser.line);
    return true;
}

// Carets under the token, and dots under the rest of a line of that length. The columns count from the
// first byte of the line.
std::string marker_for(int first_column, int last_column, int line_length) {
    const auto run = [](char mark, int count) { return std::string(std::max(count, 0), mark); };
    return run('.', first_column - 1) + run('^', last_column - first_column + 1) +
           run('.', line_length - last_column - 1);
}

// In a piece of a long line, the columns are counted from the piece, and so are the marks: what is shown
// of one error never grows with the length of the line.
std::string marker_in_piece(const zav_parser_t& parser, const zav_location_t& token) {
    const auto length = static_cast<int64_t>(parser.line_len);
    const auto in_piece = [&](int column) {
        return static_cast<int>(
            std::clamp<int64_t>(column - static_cast<int64_t>(parser.line_offset), 0, length + 1));
    };
    const int first = std::max(in_piece(token.first_column), 1);
    return marker_for(first, std::max(in_piece(token.last_column), first - 1), static_cast<int>(length));
}

}  // namespace

void zav::finish_line_errors(zav_parser_t& parser) {
    const uint64_t errors = std::exchange(parser.line_errors, 0);
    if (errors <= kShownErrorsPerLongLine) return;
    zav_ses_printf_r(parser.session, 0, "Error: %llu further errors in line %d are not shown.\n\n",
                     static_cast<unsigned long long>(errors - kShownErrorsPerLongLine), parser.line_number);
}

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
    const int line_number = at_end ? location->first_line : location->last_line;
    if (at_end) {
        finish_line_errors(*parser);
    } else if (is_piece_of_long_line(*parser)) {
        parser->line_number = line_number;
        if (++parser->line_errors > kShownErrorsPerLongLine) return;
    }
    const ErrorShown shown(!ZavExitOnError);
    const auto length = static_cast<int>(parser->line_len);

    // At the end of the input the read that met it has zeroed the line, which then shows as empty.
    zav_ses_printf_r(session, 0, "%8d |", line_number);
    if (!at_end) zav_ses_write_r(session, 0, parser->line, parser->line_len);
    zav_ses_printf_r(session, 0, "........ !");
    if (at_end) {
        zav_ses_printf_r(session, 0, "%s^-EOF\n", std::string(length, '.').c_str());
    } else {
        const std::string marker = is_piece_of_long_line(*parser)
                                       ? marker_in_piece(*parser, *location)
                                       : marker_for(location->first_column, location->last_column, length);
        zav_ses_printf_r(session, 0, "%s   token [%d:%d] in '%s'\n", marker.c_str(), location->first_column,
                         location->last_column, location->input_name ? location->input_name : "undefined");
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
    zav_ses_flush(nullptr);
    std::printf("Token '%s' at [%d:%d]\n", shown.c_str(), location->first_column, location->last_column);
}
