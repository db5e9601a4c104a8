/*
 * Turns errors into raised values that carry a script location, and passes an operand on as the
 * arguments of a method call. A failed send reaches leave_call(), which uses raise() for a bare
 * error and then adds the caller's line.
 */
#include "interpreter/eval/node.hpp"

#include <zav/errors.h>

#include "engine/native/border.hpp"
#include "interpreter/eval/lists.hpp"

namespace zav::eval {

Value raise(Error error, const Location& at, const char* function) {
    if (error->code == static_cast<int32_t>(ZavMPISynchEC)) return Value::fatal(error);
    Value exception = exception_for(error);
    // Already raised, so it is passed on without being located here or wrapped a second time.
    if (exception.is_raised()) return exception;
    set_location(exception.object(), at, function);
    return Value::raised(std::move(exception));
}

Value raise(zavkl_obj_t* klass, std::string_view message, const Location& at, Parser& parser) {
    Result<Value> exception = make_exception(klass, message);
    // The error met while making the exception is raised in its place, at the same location.
    if (exception.error()) return raise(exception.error(), at, parser.func_name);
    set_location(exception.value().object(), at, parser.func_name);
    return Value::raised(std::move(exception.value()));
}

void leave_call(Error error, Value& result, const Location& at, const char* callee, Parser& parser) {
    // Must come first: the backtrace line below goes to the exception this puts in `result`.
    if (error) result = raise(error, at, callee);
    if (result.kind() != Kind::Error) add_backtrace(result.object(), at, parser.func_name);
}

Value Message::send(Parser& parser, Value& receiver, Value&& operand) {
    if (operand.kind() != Kind::List) [[likely]] {
        Argument only{std::move(operand)};
        only.value.make_single();
        return send(parser, receiver, Arguments(&only, 1));
    }
    // Owns the values that get() only points to, so it has to outlive the send. A list of three
    // values gives three arguments, an empty one none.
    ArgumentList arguments;
    arguments.add_all(std::move(operand));
    return send(parser, receiver, arguments.get());
}

}  // namespace zav::eval
