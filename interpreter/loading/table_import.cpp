// Importing typed tables: the lines of a file's tagged section go through the kernel's tokenizer, and each
// record fills one row of the caller's columns.

#include <apr_file_io.h>
#include <apr_strings.h>
#include <zav/arguments.h>
#include <zav/datatype.h>
#include <zav/dimp.h>
#include <zav/errors.h>
#include <zav/object.h>
#include <zav/string.h>
#include <zavkl/prsd.h>
#include <zavkl/str.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <zavxx/owners.hpp>

using namespace zav;

namespace {

constexpr const char* kCannotRead = "Cannot read Zav data.";

// ---- Lines

Error file_error(apr_status_t status, const char* path) {
    return zavkl_error_aprwrapf_i(status, 0, nullptr, nullptr, "Cannot open file '%s'", path);
}

// Lines of any length.
class Lines {
public:
    Lines(apr_file_t* file, const char* path) : file_(file), path_(path) {}

    // The next line with its line end, good until the next call; null at the end of the file.
    Result<char*> next() {
        line_.clear();
        while (!line_.ends_with('\n')) {
            if (unread_.empty()) ZAV_TRY(refill());
            if (unread_.empty()) break;
            const size_t length = std::min(unread_.find('\n'), unread_.size() - 1) + 1;
            line_.append(unread_.substr(0, length));
            unread_.remove_prefix(length);
        }
        return line_.empty() ? nullptr : line_.data();
    }

private:
    Error refill() {
        apr_size_t size = sizeof buffer_;
        const apr_status_t status = apr_file_read(file_, buffer_, &size);
        if (status != APR_SUCCESS && !APR_STATUS_IS_EOF(status)) return file_error(status, path_);
        unread_ = {buffer_, size};
        return {};
    }

    apr_file_t* file_;
    const char* path_;
    char buffer_[BUFSIZ];
    std::string_view unread_;
    std::string line_;
};

// Trims the line on the way.
bool is_tag(char* line, std::string_view tag) {
    return zavkl_str_trim(line) == tag;
}

Error skip_past(Lines& lines, const char* tag) {
    while (char* line = ZAV_TRY(lines.next())) {
        if (is_tag(line, tag)) return {};
    }
    return failf(0, "Start tag '%s' has not been found", tag);
}

struct Section {
    const char* path;
    const char* start_tag;
    const char* end_tag;
};

template <typename Visit>
Error visit_lines(apr_file_t* file, const Section& section, Visit visit) {
    Lines lines(file, section.path);
    if (section.start_tag) ZAV_TRY(skip_past(lines, section.start_tag));
    while (char* line = ZAV_TRY(lines.next())) {
        if (section.end_tag && is_tag(line, section.end_tag)) break;
        ZAV_TRY(visit(line));
    }
    return {};
}

template <typename Visit>
Error read_section(const Section& section, apr_pool_t* pool, Visit visit) {
    apr_file_t* file = nullptr;
    const apr_status_t status =
        apr_file_open(&file, section.path, APR_FOPEN_READ, APR_FPROT_OS_DEFAULT, pool);
    if (status != APR_SUCCESS) return file_error(status, section.path).wrap(kCannotRead);
    const Error outcome = visit_lines(file, section, visit).wrap(kCannotRead);
    return zavkl_error_compose_create(outcome, check_apr(apr_file_close(file)));
}

// ---- Tables

// The kinds of tokens have the numbers of the column types that take them.
const char* name_of(uint32_t code) {
    switch (code) {
        case ZAV_DIMP_INTEGER: return "Integer";
        case ZAV_DIMP_DOUBLE: return "Double";
        case ZAV_DIMP_STRING: return "String";
        default: return "Unknown";
    }
}

// 0 for a code that stores nothing.
size_t cell_size_of(uint32_t code) {
    switch (code) {
        case ZAV_DIMP_INTEGER: return sizeof(int32_t);
        case ZAV_DIMP_DOUBLE: return sizeof(double);
        case ZAV_DIMP_STRING: return sizeof(char*);
        default: return 0;
    }
}

class Importer {
public:
    Importer(zav_dimp_t& table, apr_pool_t* pool) : table_(table), pool_(pool) {}

    Error take_line(const char* line) {
        ZAV_TRY(zavkl_prsd_parse_p(&record_, line, " =,\t\r\n", table_.scratch_pool));
        return zavkl_prsd_incomplete(&record_) ? Error() : end_record();
    }

    Error end_record() {
        const Tokens tokens(record_.tokens, record_.n_tokens);
        if (tokens.empty()) return {};
        ZAV_TRY(table_.phase == ZAV_DIMP_PHASE_HEADER ? take_header(tokens) : take_row(tokens));
        zavkl_prsd_clear_p(&record_);
        apr_pool_clear(table_.scratch_pool);
        return {};
    }

private:
    using Tokens = std::span<const zavkl_prsd_token_t>;

    static constexpr int32_t kFirstCapacity = 100;

    template <typename T>
    T* zeroed(size_t count) {
        return static_cast<T*>(apr_pcalloc(pool_, count * sizeof(T)));
    }

    Result<int32_t> find_type(const char* name) const {
        for (int32_t type = 0; type < table_.type_count; ++type) {
            if (zavkl_str_stricmp(name, table_.type_names[type]) == 0) return type;
        }
        return failf(0, "Unknown import data type '%s' has been found", name);
    }

    Error take_header(Tokens tokens) {
        if (tokens.size() < 2 || record_.n_strings != tokens.size()) return fail(0, "Unknown import format");
        if (std::string_view(tokens[0].s) != "Data")
            return failf(0, "Unknown import command '%s' has been found", tokens[0].s);

        const Tokens names = tokens.subspan(1);
        table_.column_types = zeroed<int32_t>(names.size());
        table_.kept_columns = zeroed<zav_dimp_column_t>(names.size());
        for (const zavkl_prsd_token_t& name : names) {
            const int32_t type = ZAV_TRY(find_type(name.s));
            table_.column_types[table_.column_count++] = type;
            if (table_.type_codes[type] != ZAV_DIMP_IGNORE)
                table_.kept_columns[table_.kept_count++].type = type;
        }
        if (table_.kept_count == 0) return fail(0, "Nothing to import: all data fields should be ignored.");
        make_room(kFirstCapacity);
        table_.phase = ZAV_DIMP_PHASE_ROWS;
        return {};
    }

    void make_room(int32_t more_rows) {
        for (zav_dimp_column_t& column : std::span(table_.kept_columns, table_.kept_count)) {
            const size_t cell_size = cell_size_of(table_.type_codes[column.type]);
            if (cell_size == 0) continue;
            char* values = zeroed<char>(cell_size * table_.rows + cell_size * more_rows);
            std::copy_n(static_cast<char*>(column.values), cell_size * table_.rows, values);
            column.values = values;
        }
        table_.free_slots = more_rows;
    }

    Error take_row(Tokens tokens) {
        if (table_.free_slots == 0) make_room(table_.rows);
        zav_dimp_column_t* kept = table_.kept_columns;
        for (int32_t column = 0; column < table_.column_count && column < std::ssize(tokens); ++column) {
            const uint32_t code = table_.type_codes[table_.column_types[column]];
            if (code == ZAV_DIMP_IGNORE) continue;
            if (tokens[column].kind != code) {
                return failf(0, "Cannot import data (row=%d,col=%d) wrong format: expected '%s', found '%s'.",
                             table_.rows + 1, column + 1, name_of(code), name_of(tokens[column].kind));
            }
            store(tokens[column], kept++->values);
        }
        ++table_.rows;
        --table_.free_slots;
        return {};
    }

    void store(const zavkl_prsd_token_t& token, void* values) {
        switch (token.kind) {
            case ZAVKL_PRSD_INTEGER: static_cast<int32_t*>(values)[table_.rows] = token.i; break;
            case ZAVKL_PRSD_DOUBLE: static_cast<double*>(values)[table_.rows] = token.d; break;
            default: static_cast<char**>(values)[table_.rows] = apr_pstrdup(pool_, token.s);
        }
    }

    zav_dimp_t& table_;
    apr_pool_t* pool_;
    zavkl_prsd_t record_{};
};

Error import_table(const Section& section, zav_dimp_t& table, apr_pool_t* pool) {
    const Pool scratch = ZAV_TRY(create_pool(pool));
    table.scratch_pool = scratch.get();
    Importer importer(table, pool);
    ZAV_TRY(read_section(section, pool, [&](const char* line) { return importer.take_line(line); }));
    // The last line may have asked for a continuation.
    return importer.end_record().wrap(kCannotRead);
}

}  // namespace

zavkl_error_t* zav_dimp_import(const char* file, const char* start_tag, const char* end_tag, int type_count,
                               const char** type_names, void* extra, const uint32_t* type_codes,
                               zav_dimp_t* state, apr_pool_t* pool) {
    *state = {.type_count = type_count, .type_names = type_names, .extra = extra, .type_codes = type_codes};
    const Error outcome = import_table({file, start_tag, end_tag}, *state, pool);
    state->scratch_pool = nullptr;
    return outcome.wrap("Cannot import Zav data.");
}

zavkl_error_t* zav_dimp_read(const char* file, const char* start_tag, const char* end_tag,
                             zav_dimp_line_fn callback, void* data, apr_pool_t* pool, void* data2) {
    return read_section({file, start_tag, end_tag}, pool,
                        [&](char* line) { return callback(line, data, pool, data2); });
}

zavkl_error_t* zav_dimp_zavfmtargs(zav_ast_t* arguments, char** file, char** start_tag, char** end_tag, void*,
                                   apr_pool_t* pool) {
    constexpr const char* kComplaints[] = {"Expected string as a first parameter.",
                                           "Expected string as a second parameter.",
                                           "Expected string as a third parameter."};
    char** const texts[] = {file, start_tag, end_tag};
    int count = zav_ast_arg_num(arguments);
    if (count != 1 && count != std::ssize(texts)) {
        return failf(ZavNumArgIncorrectEC, "Incorrect number of arguments: %d (expected 1 or 3)", count);
    }
    for (int index = 0; index < count; ++index) {
        zavkl_obj_t* argument = zav_ast_arg_getobjn(arguments, index, &count);
        if (!argument || !zav_obj_get_data(argument, ZAV_DTYPE_STRING)) {
            return fail(ZavArgTypeIncorrectEC,
                        count == 1 ? "Expected string as a parameter." : kComplaints[index]);
        }
        ZAV_TRY(zav_strc_duptostr(argument, texts[index], pool),
                "Cannot prepare args for importing in Zav format.");
    }
    return nullptr;
}
