// The global functions that write: print and print_table on the session, import_table and debug on the
// process's own streams.
#include <zav/session.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <zavxx/text.hpp>

#include "classes/collections/array.hpp"
#include "engine/objects/variable.hpp"
#include "interpreter/globals/functions.hpp"

namespace zav::globals {
namespace {

// Turns values into text and writes them out, either as one line or as a table, and lists the
// variables that can be reached from the main object. The printing functions send their text
// through the parser's session, while the others use stdout and stderr directly and therefore
// flush the session first to keep the output in order. Values and named options arrive in one
// argument list, so loops over the values skip each argument that has a name.
constexpr zav_argdef_t kValues = {nullptr, {ZAV_ARG_ANY_TYPE}, ZAV_ARG_REQUIRED | ZAV_ARG_REPEAT};

// Without a parser there is no session, and the text is dropped.
void write(Call& call, int rank, std::string_view text) {
    if (call.parser()) zav_ses_write_r(call.parser()->session, rank, text.data(), text.size());
}

// ---- Tables. A column is the text of a value whose elements are separated by bars.

constexpr std::string_view kBar = "|";

Result<std::string> column_of(Value& value, Value format, Value& bar) {
    static const Name kToS = intern("to_s");
    // Has to be read before `format` is moved into the arguments, since a moved-from value no
    // longer tells whether there was a format.
    const bool formatted = !format.is_nil();
    Argument arguments[] = {{std::move(format), intern("format")}, {bar.share(), intern("sep")}};
    // `sep` comes last in the array so that last(1) passes it alone when there is no format, and
    // last(2) passes both.
    Value string = ZAV_TRY(apply(value, kToS, Arguments(arguments).last(formatted ? 2 : 1)));
    return std::string(ZAV_TRY(text_of(string)));
}

Result<std::vector<std::string>> columns_of(Call& call) {
    static constexpr zav_argdef_t kDefinitions[] = {kValues, {"format", {ZAV_DTYPE_ARRAY}}};
    const auto [last, formats] = ZAV_TRY(call.match(kDefinitions));
    Value bar = ZAV_TRY(make_string(kBar));
    std::vector<std::string> columns;
    for (Argument& argument : call.arguments()) {
        if (argument.name) continue;
        ArrayData* elements = formats ? formats->as<Array>() : nullptr;
        // The number of finished columns, not the position in the argument list, picks the format,
        // so a named argument in between shifts nothing.
        const size_t index = columns.size();
        // A format list may be shorter than the columns: with one format for two values, the
        // second gets nil and is converted without a format.
        Value format = elements && index < elements->cells().size() ? elements->at(index) : Value();
        columns.push_back(ZAV_TRY(column_of(argument.value, std::move(format), bar)));
    }
    return columns;
}

// Takes the text up to the first bar and removes both from the column: "1|22" gives "1" and leaves
// "22". That last cell has no bar, so min() limits the removal to its 2 characters instead of 3.
// An empty column gives an empty cell and stays empty.
std::string_view cut_cell(std::string_view& column) {
    const std::string_view cell = column.substr(0, column.find(kBar));
    column.remove_prefix(std::min(cell.size() + kBar.size(), column.size()));
    return cell;
}

// ---- The dump of all variables

class Dump {
public:
    // An object that leads into a cycle has its variables listed only once, so the dump ends.
    Error list(Object* owner, int depth) {
        // A long chain of objects without a cycle could still use up the stack, so the recursion
        // ends with an error.
        if (stack_exhausted()) return too_deep();
        // The set holds the owners being listed now and those kept from earlier. For A -> B -> A,
        // the second visit to A is refused here.
        if (!closed_.insert(owner).second) {
            ++refusals_;
            return {};
        }
        const size_t refusals_before = refusals_;
        for (const Name name : owner->variables.names()) {
            Entry& entry = *owner->variables.find(name);
            Object* object = entry.cell.object();
            if (!object) continue;
            describe(name, variable_of(owner->variables, entry), object, depth);
            ZAV_TRY(list(object, depth + 1));
        }
        // If nothing below was refused, the owner leads into no cycle and is taken out again, so
        // it is listed in full wherever else it appears. In A -> B -> A the count rose from 0 to
        // 1, so both A and B stay in the set.
        if (refusals_ == refusals_before) closed_.erase(owner);
        return {};
    }

private:
    static constexpr size_t kDescriptionSize = 100;

    static void describe(Name name, const void* variable, Object* object, int depth) {
        char description[kDescriptionSize] = "";
        zav_obj_to_debug_str(object, description, sizeof description);
        // `%*s` with an empty string prints `depth` spaces, which indents each level by one.
        std::fprintf(stderr, "%*svar=%s (%p)> obj=%s (nvars=%u)\n", depth, "", name->c_str(), variable,
                     description, object->variables.size());
    }

    std::unordered_set<Object*> closed_;
    // Only grows; list() compares it before and after its loop to learn of a refusal at any depth
    // below.
    size_t refusals_ = 0;
};

void announce(const char* what, const std::string& name, const char* ending) {
    std::printf("%s [%s]%s\n", what, name.c_str(), ending);
    std::fflush(stdout);
}

}  // namespace

Error print_values(Call& call) {
    static constexpr zav_argdef_t kDefinitions[] = {kValues, {"rank", {ZAV_DTYPE_INTEGER}}};
    const auto [last, given_rank] = ZAV_TRY(call.match(kDefinitions), "Cannot print string(s).");
    const int rank = given_rank ? static_cast<int32_t>(*given_rank->as<Integer>()) : 0;
    bool first = true;
    for (Argument& argument : call.arguments()) {
        if (argument.name) continue;
        // Each value is converted just before it is written. If the second one fails, the first is
        // already out and no line end follows.
        Value string = ZAV_TRY(to_s(argument.value));
        if (!std::exchange(first, false)) write(call, rank, " ");
        print_string(string, rank);
    }
    write(call, rank, "\n");
    return {};
}

Error print_table(Call& call) {
    const std::vector<std::string> texts = ZAV_TRY(columns_of(call), "Cannot print table.");
    // These views point into `texts`, which must stay unchanged until the loop ends.
    std::vector<std::string_view> columns(texts.begin(), texts.end());
    Text line;
    // Goes on until the longest column is used up. The columns "1|2" and "a" give the lines "1 a"
    // and "2 ", the second with an empty cell.
    while (!std::ranges::all_of(columns, &std::string_view::empty)) {
        line.clear();
        for (std::string_view& column : columns) {
            line.append(cut_cell(column));
            line.append(&column == &columns.back() ? '\n' : ' ');
        }
        write(call, 0, line.view());
    }
    return {};
}

// Only says what it would import.
Error import_table(Call& call) {
    if (call.count() < 2) return fail(ZavNumArgIncorrectEC, "Expecting at least two arguments.");
    const std::string file = ZAV_TRY(string_argument(call, 0, "Expecting string as the first parameter."));
    flush_session(call);
    announce("Importing table from", file, "...");
    for (size_t i = 1; i < call.count(); ++i) {
        // Types are checked one by one, so the lines before a wrong one have already been printed.
        const std::string type = ZAV_TRY(
            symbol_argument(call, i, "Expecting symbol as the second and all other input parameters."));
        announce("      for type", type, "");
    }
    return call.answer_nil();
}

Error debug(Call& call) {
    flush_session(call);
    // An error that ends the dump is reported and cleared here; the two addresses are still
    // printed and the call succeeds.
    if (Error error = Dump().list(as_object(ZavMainObject), 0)) {
        zavkl_error_clear(zavkl_error_handle(error, zavkl_error_stdhandler, nullptr));
    }
    std::fprintf(stderr, "MainObject=%p\n", static_cast<void*>(ZavMainObject));
    std::fprintf(stderr, "CurrentParserObject=%p\n",
                 static_cast<void*>(call.parser() ? call.parser()->kobj : nullptr));
    return call.answer_nil();
}

}  // namespace zav::globals
