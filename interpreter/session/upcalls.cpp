// How the engine and the classes, which know nothing of sessions, print and get a context to run in.
#include "engine/upcalls.hpp"

#include <zav/object.h>
#include <zavkl/signal.h>

#include "engine/objects/value.hpp"
#include "engine/runtime/runtime.hpp"
#include "interpreter/session/met.hpp"
#include "interpreter/session/session.hpp"

namespace zav {
namespace {

zav_session_t* current_session() {
    return runtime.parser ? runtime.parser->session : nullptr;
}

}  // namespace

void print(std::string_view text) {
    zav_ses_write_r(current_session(), 0, text.data(), text.size());
}

void print_string(Value& string, int rank) {
    Result<std::string_view> text = text_of(string);
    if (text.error()) return print_error(text.error());
    zav_ses_write_r(current_session(), rank, text.value().data(), text.value().size());
}

void flush_output() {
    zav_ses_flush(nullptr);
}

// An error printed by itself stops nothing.
void print_error(Error error) {
    const ErrorShown shown(true);
    zavkl_error_handle(error, zav_ses_errhandler, current_session());
    error.clear();
}

Error with_own_parser(const std::function<void()>& work) {
    const Session session = ZAV_TRY(create_session(nullptr, nullptr));
    ZAV_TRY(zav_ses_out_init(session.get(), ZAV_SESIO_STDOUT, nullptr));

    zav_parser_t* parser = nullptr;
    ZAV_TRY(zav_parse_init(session.get(), &parser));
    const Owned<zav_parser_t, zav_parse_terminate> owner(parser);
    parser->self = parser->local_scope = ZavMainObject;

    const ParserScope scope(parser);
    work();
    return zavkl_obj_emit_signal(parser->kobj, ZavParserEocSignal, parser);
}

}  // namespace zav
