// The life of a parser context, and of the state that all parsers share.
#include <apr_strings.h>
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/parser.h>
#include <zav/session.h>
#include <zavkl/signal.h>
#include <zavkl/stack.h>
#include <zavmpiw/mpiw.h>

#include <cstring>
#include <string>
#include <zavxx/owners.hpp>

#include "engine/objects/variable.hpp"
#include "engine/runtime/errors.hpp"
#include "interpreter/session/parser_engine.hpp"

using namespace zav;

namespace {

// Sets up what all parsers share, a pool, a mutex and the number of a signal, and builds each
// parser in a pool of its own below its session's. The engine has to be started before the first
// parser is made, because every parser object is connected to that signal. A parser is then told
// the name of its input, which in an MPI job is first replaced by process 0's and then published
// as a script variable. The path lookup stands apart: it goes from object to object through
// variables, beginning at a given scope or at the main object.
constexpr const char* kCannotNameInput = "Cannot set input source for parser.";
constexpr std::string_view kScopeSeparator = "::";
constexpr size_t kLongestComponent = 99;

// parser_engine is filled in the last step, when nothing can fail any more. A failure before that
// leaves its pool null, which zav_parse_engine_terminate takes as nothing to do.
Error start_engine(apr_pool_t* parent) {
    Pool pool = ZAV_TRY(create_pool(parent, "MainParserPool"));
    apr_thread_mutex_t* mutex = nullptr;
    ZAV_TRY(check_apr(apr_thread_mutex_create(&mutex, APR_THREAD_MUTEX_DEFAULT, pool.get())));
    int32_t signal = 0;
    ZAV_TRY(zavkl_objsig_register(&signal, nullptr));
    ZavParserEocSignal = signal;
    parser_engine = {pool.release(), mutex};
    return {};
}

// Zero is skipped when the counter wraps: after 4294967295 the first increment gives 0 and the
// second 1.
uint32_t next_parser_id() {
    static uint32_t last = 0;
    if (++last == 0) ++last;
    return last;
}

// One slot per process, indexed by rank. The zeroing matters: the exchange of codes sums the
// arrays and writes just one slot of the sent one.
int* new_synch_codes(apr_pool_t* pool) {
    return static_cast<int*>(apr_pcalloc(pool, ZavMpiSize * sizeof(int)));
}

Result<zav_parser_t*> create_parser(zav_session_t* session) {
    Pool pool = ZAV_TRY(create_pool(session->pool));
    auto* parser = pool_new<zav_parser_t>(pool.get());
    parser->id = next_parser_id();
    parser->session = session;
    parser->pool = pool.get();
    // Released from its owner at once, since it is a child of the parser's pool and ends with it,
    // on failure too.
    parser->cycle_pool = ZAV_TRY(create_pool(parser->pool)).release();

    ZAV_TRY(zavkl_obj_create(&parser->kobj, nullptr, parser->pool));
    ZAV_TRY(zavkl_obj_add_signal(parser->kobj, ZavParserEocSignal));
    ZAV_TRY(
        zavkl_obj_connect(parser->kobj, ZavParserEocSignal, parser->kobj, zav_obj_cycleend_slot, nullptr));

    ZAV_TRY(zavkl_stk_create(&parser->scope_stack, parser->pool));
    // A lone process gets no arrays; zav_parse_mpi_synch_i returns before it would touch them.
    if (ZavMpiSize > 1) {
        parser->synch_recv = new_synch_codes(parser->pool);
        parser->synch_sent = new_synch_codes(parser->pool);
    }
    static_cast<void>(pool.release());
    return parser;
}

// Only a parting of the processes comes back.
Error broadcast(const zav_parser_t& parser, void* data, int count, zavmpiw_datatype_t type) {
    Error error = check_mpi(ZAVMPIW_MPI_Bcast(data, count, type, 0, parser.session->comm));
    if (error && error->code != static_cast<int32_t>(ZavMPISynchEC)) malfunction(error, kCannotNameInput);
    return error;
}

// Replaces the name by that of process 0.
Error share_name(const zav_parser_t& parser, std::string& name) {
    int length = static_cast<int>(name.size());
    zavmpiw_name_next("began to read an input");
    // The length travels first so that the others can make room. If process 0 has "main" and
    // another process "", the latter receives 4, resizes to 4 and then takes 4 characters. As all
    // hold the same length afterwards, they also agree on skipping the second broadcast when it is
    // 0.
    ZAV_TRY(broadcast(parser, &length, 1, zavmpiw_mpi_int));
    name.resize(length);
    return length > 0 ? broadcast(parser, name.data(), length, zavmpiw_mpi_char) : Error();
}

Error publish_name(const char* name) {
    Value string = ZAV_TRY(make_string(name));
    // If the main object has no such variable, the name is dropped without an error.
    Entry* variable = as_object(ZavMainObject)->variables.find(intern("0"));
    return variable ? assign(*variable, std::move(string)) : Error{};
}

Result<zavkl_obj_t*> follow(zavkl_obj_t* scope, std::string_view component, const char* path) {
    // A component is cut to 99 bytes, so a longer one is looked up, and reported, by its
    // beginning.
    const std::string name(component.substr(0, kLongestComponent));
    zavkl_obj_t* variable = zav_obj_get_variable(scope, name.c_str());
    if (!variable) return failf(0, "Cannot locate '%s' in path '%s'.", name.c_str(), path);
    if (zavkl_obj_t* object = zav_var_get_object(variable)) return object;
    return failf(0, "The '%s' in path '%s' has no object.", name.c_str(), path);
}

}  // namespace

zavkl_error_t* zav_parse_engine_init(apr_pool_t* parent) {
    return start_engine(parent).wrap("Cannot initialize parser engine.");
}

zavkl_error_t* zav_parse_engine_terminate() {
    if (!parser_engine.pool) return nullptr;
    // The shared state is emptied first, so a second call finds no pool and returns. The local
    // owner frees the pool after the mutex in it has been destroyed.
    const ParserEngine engine = std::exchange(parser_engine, {});
    const Pool pool(engine.pool);
    return check_apr(apr_thread_mutex_destroy(engine.mutex));
}

zavkl_error_t* zav_parse_init(zav_session_t* session, zav_parser_t** out) {
    return create_parser(session).wrap("Cannot initialize parser.").store(out);
}

zavkl_error_t* zav_parse_terminate(zav_parser_t* parser) {
    // The object was created in the parser's pool and so has to go before it. The parser lies
    // there too: its pointer is dead after the next line.
    zavkl_obj_destroy(parser->kobj);
    apr_pool_destroy(parser->pool);
    return nullptr;
}

zavkl_error_t* zav_parse_set_inpsrc_str(zav_parser_t* parser, const char* name) {
    std::string agreed = name ? name : "";
    if (ZavMpiSize > 1) ZAV_TRY(share_name(*parser, agreed));
    parser->input_name = apr_pstrdup(parser->pool, agreed.c_str());
    const ParserScope scope(parser);
    return publish_name(parser->input_name).wrap(kCannotNameInput);
}

zav_session_t* zav_parse_get_sesh(const zav_parser_t* parser) {
    return parser->session;
}

zavkl_error_t* zav_parse_get_obj_from_path(const char* path, zavkl_obj_t* scope, zavkl_obj_t** out) {
    if (!path) return fail(0, "Cannot locate object. Path is not defined.");
    std::string_view rest = path;
    if (rest.starts_with(kScopeSeparator)) {
        rest.remove_prefix(kScopeSeparator.size());
        scope = ZavMainObject;
    }
    if (!scope) return failf(0, "Cannot locate last object in path '%s'. Scope is not defined.", path);
    for (;;) {
        const size_t end = rest.find(kScopeSeparator);
        // For "::a::b" the scope is now the main object and the rest "a::b". The first round
        // follows "a" and leaves "b"; the second finds no separator, takes all that remains and
        // ends the loop.
        scope = ZAV_TRY(follow(scope, rest.substr(0, end), path));
        if (end == rest.npos) break;
        rest.remove_prefix(end + kScopeSeparator.size());
    }
    if (out) *out = scope;
    return nullptr;
}
