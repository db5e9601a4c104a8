// The parser's current line, as the cycle sees it.
#pragma once

#include <zav/parser.h>

namespace zav {

// Says how many errors of a long line were passed over, if any were; called when the line is done.
void finish_line_errors(zav_parser_t& parser);

}  // namespace zav
