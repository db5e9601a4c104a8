// Splitting the lines of a text table into typed tokens.
#include <apr_strings.h>
#include <zavkl/prsd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <zavxx/text.hpp>

#include "kernel/text/numbers.hpp"

using namespace zav;

namespace {

constexpr uint32_t kSlotsPerStep = 10;

// Slots are handed out in steps, but the array behind them doubles: every outgrown array stays in the
// pool, so growing by steps would cost memory quadratic in the length of a record.
void add_spare_slots(zavkl_prsd_t& record, apr_pool_t* pool) {
    record.spare = kSlotsPerStep;
    if (record.tokens && !std::has_single_bit(record.n_tokens / kSlotsPerStep)) return;
    const size_t size = std::max<size_t>(kSlotsPerStep, size_t{2} * record.n_tokens) * sizeof *record.tokens;
    auto* tokens = static_cast<zavkl_prsd_token_t*>(apr_pcalloc(pool, size));
    std::copy_n(record.tokens, record.n_tokens, tokens);
    record.tokens = tokens;
}

void store(zavkl_prsd_t& record, const char* text, apr_pool_t* pool) {
    if (record.spare == 0) add_spare_slots(record, pool);
    --record.spare;
    zavkl_prsd_token_t& token = record.tokens[record.n_tokens++];
    if (scan_number(text, &token.i) == Scan::kNumber) {
        token.kind = ZAVKL_PRSD_INTEGER;
        ++record.n_ints;
    } else if (scan_number(text, &token.d) == Scan::kNumber) {
        token.kind = ZAVKL_PRSD_DOUBLE;
        ++record.n_doubles;
    } else {
        token.kind = ZAVKL_PRSD_STRING;
        token.s = apr_pstrdup(pool, text);
        ++record.n_strings;
    }
}

// Steps to the first byte of the next token, or to the end of the line.
const char* find_token(zavkl_prsd_t& record, const char* line, const char* separators) {
    for (;; ++line) {
        line += std::strspn(line, separators);
        if (*line == '\0') return line;
        if (*line != '\\') break;
        record.state = ZAVKL_PRSD_AFTER_BACKSLASH;
    }
    const bool quoted = *line == '"';
    record.state = quoted ? ZAVKL_PRSD_IN_QUOTES : ZAVKL_PRSD_IN_TOKEN;
    return line + quoted;
}

}  // namespace

zavkl_error_t* zavkl_prsd_parse_p(zavkl_prsd_t* record, const char* line, const char* separators,
                                  apr_pool_t* pool) {
    Text token;
    while (*line != '\0') {
        if (record->state != ZAVKL_PRSD_IN_TOKEN && record->state != ZAVKL_PRSD_IN_QUOTES) {
            line = find_token(*record, line, separators);
        }
        if (const size_t length =
                std::strcspn(line, record->state == ZAVKL_PRSD_IN_QUOTES ? "\"" : separators)) {
            token.clear();
            token.append({line, length});
            store(*record, token.c_str(), pool);
            line += length;
        }
        if (*line == '\0') break;
        record->state = ZAVKL_PRSD_BETWEEN_TOKENS;
        ++line;
    }
    return nullptr;
}

int zavkl_prsd_incomplete(const zavkl_prsd_t* record) {
    return record->state == ZAVKL_PRSD_AFTER_BACKSLASH;
}

void zavkl_prsd_clear_p(zavkl_prsd_t* record) {
    *record = {};
}
