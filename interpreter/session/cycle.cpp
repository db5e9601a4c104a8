// The read-parse-evaluate-print cycle. Each round takes one top-level line, which may be a construct of
// many lines, and ends with the signal that deletes the line's temporaries.
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/hooks.h>
#include <zav/session.h>
#include <zavkl/signal.h>

#include <optional>

#include "engine/core/exception.hpp"
#include "engine/dispatch/function.hpp"
#include "engine/native/border.hpp"
#include "interpreter/session/feed.hpp"
#include "interpreter/session/met.hpp"
#include "interpreter/session/output.hpp"
#include "interpreter/session/session.hpp"
#include "interpreter/syntax/scanner.hpp"

using namespace zav;

namespace {

void count_error() {
    if (ZavExitOnError) ZavExitStatus = 1;
}

void show_error(Error error) {
    const ErrorShown shown(!ZavExitOnError);
    print_error(error);
    count_error();
}

void show_exception(Value& exception) {
    const ErrorShown shown(!ZavExitOnExc);
    if (Error error = print_exception(exception)) show_error(error);
    if (ZavExitOnExc) ZavExitStatus = 1;
}

void show_value(zav_parser_t& parser, Value& value) {
    static const Name kInspect = intern("inspect");
    Value text;
    if (Error error = send(value, kInspect, {}, text)) return show_error(error);
    if (text.is_raised()) return show_exception(text);
    if (text.is_nothing()) return;

    text.make_single();
    print(parser.printed++ == 0 ? "=> " : ",");
    print_string(text);
    test_when_dropped(text.object());
}

// Each value meets its deletion test as soon as it has been shown.
void show_results(zav_parser_t& parser, Value results) {
    const bool raised = results.is_raised();
    parser.printed = 0;
    for (Value& result : results.values()) {
        Value value = std::move(result);
        if (raised) {
            show_exception(value);
        } else if (ZavPrintLastExprResult) {
            show_value(parser, value);
        }
        if (value.kind() == Kind::Object) test_when_dropped(value.object());
    }
    if (ZavPrintLastExprResult) print("\n");
}

bool carries_values(const zav_ast_t* result) {
    return result && (result->type == AST_TYPE_OBJECT || result->type == AST_TYPE_VALUES ||
                      result->type == AST_TYPE_EXCEPTION);
}

// Returns only a failed MPI synchronisation; everything else is shown.
Error evaluate_line(zav_parser_t& parser) {
    parser.current_class = nullptr;
    parser.local_scope = parser.self = ZavMainObject;
    if (ZavDebugParser) zav_ast_print_ascii_tree(parser.root);

    zav_parse_run_pre_traverse(parser.root, &parser, parser.cycle_pool);
    zav_ast_t* node =
        zav_ast_traverse(parser.root, nullptr, ZAV_TRAVERSE_EVALUATE, &parser, parser.cycle_pool);
    // Pinned before the hooks run, for they may run scripts.
    Result<Value> result = from_result_node(node);
    zav_parse_run_post_traverse(parser.root, &parser, parser.cycle_pool);

    restart_transcript();
    if (Error error = result.error()) {
        if (error->code == static_cast<int32_t>(ZavMPISynchEC)) {
            ZavExitStatus = 1;
            return error;
        }
        show_error(error);
    } else if (carries_values(node)) {
        show_results(parser, std::move(result.value()));
    }
    return {};
}

// Leaves the line's tree in `root`, or null if there is nothing to evaluate.
void parse_line(zav_parser_t& parser, Scanner& scanner) {
    apr_pool_clear(parser.cycle_pool);
    parser.state = ZAV_PARSER_RUNNING;
    parser.root = nullptr;
    if (yyparse(&parser, scanner.handle()) != 0) count_error();

    // Without the characters that the scanner dropped, a line may well mean something else.
    if (scanner.take_error() && ZavExitOnError) {
        count_error();
        parser.root = nullptr;
    }
}

// Once the processes of a job have parted ways, nothing that they do together can succeed, also where a
// script has caught the error.
bool must_stop(const zav_parser_t& parser) {
    const bool failed = (ZavExitOnError || ZavExitOnExc) && ZavExitStatus == 1;
    return parser.session->stop || parser.stop || failed || parser.state != ZAV_PARSER_RUNNING ||
           zavmpiw_parting();
}

}  // namespace

// A stand-in session serves code that runs after its session has gone, or outside any. Its prints stay on
// standard output, but what was raised there goes to standard error.
void zav::show_uncaught(Value& raised) {
    zav_session_t* session = runtime.parser ? runtime.parser->session : nullptr;
    std::optional<ToStandardError> no_session_left;
    if (session && is_stand_in(*session)) no_session_left.emplace(*session);
    if (raised.kind() == Kind::Error) return show_error(raised.take_error());
    show_exception(raised);
}

zavkl_error_t* zav_parse_main(zav_parser_t* parser) {
    const ParserScope scope(parser);
    Scanner scanner(*parser);
    ZAV_TRY(scanner.open(), "Cannot run parser.");

    parser->column = 1;
    Error out_of_step;
    do {
        parse_line(*parser, scanner);
        if (parser->root) out_of_step = evaluate_line(*parser);
        if (Error error = zavkl_obj_emit_signal(parser->kobj, ZavParserEocSignal, parser)) print_error(error);
    } while (!out_of_step && !must_stop(*parser));
    finish_line_errors(*parser);
    return out_of_step;
}
