// The class Exception, its subclasses, and the way from an error chain to an exception.
//
// Most exceptions are rescued unread, so places are kept as interned names and numbers, and become text
// only when somebody asks for it.
#include "engine/core/exception.hpp"

#include <zav/exception.h>

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <variant>
#include <zavxx/text.hpp>

#include "engine/core/package.hpp"
#include "engine/native/call.hpp"

zavkl_obj_t* ZavExceptionClass = nullptr;
zavkl_obj_t* ZavInternalErrorClass = nullptr;
zavkl_obj_t* ZavStandardErrorClass = nullptr;
zavkl_obj_t* ZavNumericErrorClass = nullptr;
zavkl_obj_t* ZavZeroDivisionErrorClass = nullptr;
zavkl_obj_t* ZavExpTooLongErrorClass = nullptr;
zavkl_obj_t* ZavInvalidNumArgErrorClass = nullptr;
zavkl_obj_t* ZavOverflowErrorClass = nullptr;
zavkl_obj_t* ZavNameErrorClass = nullptr;
zavkl_obj_t* ZavNoMethodErrorClass = nullptr;
zavkl_obj_t* ZavArgumentErrorClass = nullptr;
zavkl_obj_t* ZavRuntimeErrorClass = nullptr;
zavkl_obj_t* ZavSystemCallErrorClass = nullptr;
zavkl_obj_t* ZavScopeErrorClass = nullptr;

namespace zav {
namespace {

constexpr const char* kCannotCreate = "Cannot create Exception instance.";

// The same few texts come again and again, at the same addresses, and comparing is quicker than hashing.
// The set is chosen by the text's first byte, not by its address, so which names share one depends on the
// names alone and not on where the library or the heap happens to put them; the names of one backtrace
// mostly begin differently. Two that share it may alternate, so each set keeps the last two.
using RecentNames = std::array<Name, 2>;

// The name of a text that is not at the address of either name of its set, which then keeps it first.
[[gnu::noinline]] Name intern_into(RecentNames& set, const char* text) {
    const auto names_it = [text](Name name) { return name && name->text == text; };
    const Name name = names_it(set[0]) ? set[0] : names_it(set[1]) ? set[1] : intern(text);
    if (name != set[0]) set = {name, set[0]};
    return name;
}

Name intern_if_given(const char* text) {
    static constinit std::array<RecentNames, 256> recent{};  // a set for each first byte
    if (!text) return nullptr;
    RecentNames& set = recent[static_cast<unsigned char>(text[0])];
    for (const Name name : set) {
        if (name && name->c_str() == text) return name;
    }
    return intern_into(set, text);
}

const char* text_or(Name name, const char* missing) {
    return name ? name->c_str() : missing;
}

// As "%d" writes it. Places are written piece by piece: a format costs several times as much, and every
// exception that is read or printed writes one or more.
void append_number(Text& text, int32_t number) {
    std::array<char, 12> digits;
    text.append({digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr});
}

void append_quoted(Text& text, const char* name) {
    text.append('\'');
    text.append(name);
    text.append('\'');
}

// A location and the function it lies in.
struct Place {
    Location at;
    Name function = nullptr;

    bool is_known() const { return at.input || function; }

    // A name that is not given stays as it was.
    void move_to(const Location& location, const char* function_name) {
        const Name input = location.input ? location.input : at.input;
        at = location;
        at.input = input;
        if (function_name) function = intern_if_given(function_name);
    }

    // What is not known is written as "undefined", never as a null.
    void write(Text& text) const {
        text.append(text_or(at.input, "undefined"));
        text.append(':');
        append_number(text, static_cast<int32_t>(at.line));
        text.append(':');
        append_number(text, at.first_column);
        text.append('-');
        append_number(text, at.last_column);
        text.append(": ");
        append_quoted(text, text_or(function, "undefined"));
    }

    // The place in the C code that raised it, which has no columns.
    void write_in_source(Text& text) const {
        text.append(text_or(at.input, "undefined"));
        text.append(':');
        append_number(text, static_cast<int32_t>(at.line));
        text.append(' ');
        append_quoted(text, text_or(function, "undefined"));
    }
};

// A call that the exception has left, or a line that a script added.
using BacktraceEntry = std::variant<Place, std::string>;

void write(Text& text, const BacktraceEntry& entry) {
    if (const Place* place = std::get_if<Place>(&entry)) return place->write(text);
    text.append(*std::get_if<std::string>(&entry));
}

using Backtrace = std::vector<BacktraceEntry>;

// Most exceptions die soon after they are raised, and the next one needs a backtrace of the same few
// lines: the room of one that died is kept for it, up to a size that only a deep recursion leaves.
// Never destroyed, since exceptions die as late as the end of the process.
union SpareBacktrace {
    constexpr SpareBacktrace() : room() {}
    ~SpareBacktrace() {}
    Backtrace room;
};
constinit SpareBacktrace spare_backtrace;

// The same for the room of a message that a chain gave: the failures of native methods come one after the
// other, with messages mostly too long to lie in the string itself. Not constinit: not every compiler makes
// an empty string in a constant expression; nothing makes an exception before the library is loaded.
union SpareMessage {
    SpareMessage() : room() {}
    ~SpareMessage() {}
    std::string room;
};
SpareMessage spare_message;

struct zav_exc_t {
    static constexpr size_t kUsualDepth = 8;
    static constexpr size_t kLargestKept = 64;
    static constexpr size_t kLongestMessageKept = 256;

    std::optional<std::string> message;
    Place in_script;
    Place in_source;  // of the C code that raised it; has no columns
    Backtrace backtrace;

    zav_exc_t() = default;
    zav_exc_t(const zav_exc_t&) = default;
    zav_exc_t& operator=(const zav_exc_t&) = default;
    ~zav_exc_t() {
        keep_message_room();
        Backtrace& spare = spare_backtrace.room;
        if (spare.capacity() != 0 || backtrace.capacity() == 0 || backtrace.capacity() > kLargestKept) return;
        backtrace.clear();
        spare.swap(backtrace);
    }

    void reset() { backtrace.clear(); }

    // The message taken from a chain, in the room that the last one left.
    std::string& new_message() {
        std::string& text = message.emplace(std::move(spare_message.room));
        text.clear();
        return text;
    }

    void keep_message_room() {
        std::string& spare = spare_message.room;
        if (!message || message->capacity() > kLongestMessageKept || spare.capacity() >= message->capacity())
            return;
        spare.swap(*message);
    }

    // An exception usually leaves a few calls before it is rescued, so its backtrace grows once. The place
    // is made in its entry.
    void add(const Location& location, Name function) {
        if (backtrace.capacity() == 0) {
            backtrace.swap(spare_backtrace.room);
            if (backtrace.capacity() == 0) backtrace.reserve(kUsualDepth);
        }
        backtrace.emplace_back(Place{location, function});
    }
};

struct Exception {
    using Data = zav_exc_t;
    static constexpr uint32_t kType = ZAV_DTYPE_EXCEPTION;
    static zavkl_obj_t* klass() { return ZavExceptionClass; }
};

// ---- Methods

Error describe(Call& call) {
    static const Name kDefmsg = intern("defmsg");
    const zav_exc_t& data = *ZAV_TRY(call.receiver<Exception>());
    Object* self = call.self().object();

    Text text;
    text.append(living(self->klass) ? class_name_of(self) : "<Exception>");
    text.append(": ");
    if (data.message) {
        text.append(*data.message);
    } else {
        Value message = ZAV_TRY(apply(call.self(), kDefmsg));
        text.append(ZAV_TRY(text_of(message)));
    }
    if (data.in_script.is_known()) {
        text.append(" (");
        data.in_script.write(text);
        text.append(')');
    }
    if (const Place& source = data.in_source; source.is_known()) {
        text.append(" [");
        source.write_in_source(text);
        text.append(']');
    }
    return call.answer_text(text.view());
}

Error default_message(Call& call) {
    static const Name kClass = intern("class");
    ZAV_TRY(call.receiver<Exception>());
    Value klass = ZAV_TRY(apply(call.self(), kClass));
    return call.answer_text(klass.object() == ZavZeroDivisionErrorClass ? "division by zer0"
                                                                        : "unknown exception");
}

Error backtrace(Call& call) {
    constexpr const char* kContext = "Cannot get backtrace.";
    // A copy, because making a String can run a script.
    const std::vector<BacktraceEntry> entries = ZAV_TRY(call.receiver<Exception>())->backtrace;
    std::vector<Value> lines;
    for (const BacktraceEntry& entry : entries) {
        Text line;
        write(line, entry);
        lines.push_back(ZAV_TRY(make_string(line.view()), kContext));
    }
    return call.answer(make_array(lines).wrap(kContext));
}

Error backtrace_add(Call& call) {
    constexpr const char* kContext = "Cannot add string to backtrace.";
    zav_exc_t& data = *ZAV_TRY(call.receiver<Exception>());
    if (call.count() == 0 || !call.arguments().back().value.has_data(ZAV_DTYPE_STRING)) {
        return fail(ZavArgTypeIncorrectEC, "Expecting string as the input parameter.").wrap(kContext);
    }
    data.backtrace.emplace_back(std::string(ZAV_TRY(text_of(call.arguments().back().value), kContext)));
    return call.answer_nil();
}

constexpr Method kMethods[] = {
    {"init", init<Exception>, kLifecycle},
    {"fini", fini<Exception>, kLifecycle},
    {"to_s", describe},
    {"defmsg", default_message},
    {"backtrace", backtrace},
    {"backtrace_add", backtrace_add},
};

constexpr struct {
    const char* name;
    zavkl_obj_t** klass;
    zavkl_obj_t** superclass;
} kSubclasses[] = {
    {"InternalError", &ZavInternalErrorClass, &ZavExceptionClass},
    {"StandardError", &ZavStandardErrorClass, &ZavExceptionClass},
    {"NumericError", &ZavNumericErrorClass, &ZavExceptionClass},
    {"ZeroDivisionError", &ZavZeroDivisionErrorClass, &ZavNumericErrorClass},
    {"ExpTooLongError", &ZavExpTooLongErrorClass, &ZavNumericErrorClass},
    {"InvalidNumArgError", &ZavInvalidNumArgErrorClass, &ZavNumericErrorClass},
    {"OverflowError", &ZavOverflowErrorClass, &ZavNumericErrorClass},
    {"NameError", &ZavNameErrorClass, &ZavStandardErrorClass},
    {"NoMethodError", &ZavNoMethodErrorClass, &ZavNameErrorClass},
    {"ArgumentError", &ZavArgumentErrorClass, &ZavStandardErrorClass},
    {"RuntimeError", &ZavRuntimeErrorClass, &ZavStandardErrorClass},
    {"SysCallError", &ZavSystemCallErrorClass, &ZavStandardErrorClass},
    {"ScopeError", &ZavScopeErrorClass, &ZavStandardErrorClass},
};

// ---- Making exceptions

zavkl_obj_t* class_for(const zavkl_error_t* chain) {
    static constexpr struct {
        const uint32_t* code;
        zavkl_obj_t** klass;
    } kByCode[] = {
        {&ZavNumericZeroDivEC, &ZavZeroDivisionErrorClass},
        {&ZavNumericTooLongExpEC, &ZavExpTooLongErrorClass},
        {&ZavNumericInvArgEC, &ZavInvalidNumArgErrorClass},
        {&ZavNumericOverflowEC, &ZavOverflowErrorClass},
        {&ZavArgTypeIncorrectEC, &ZavArgumentErrorClass},
        {&ZavNumArgIncorrectEC, &ZavArgumentErrorClass},
        {&ZavNoMethodEC, &ZavNoMethodErrorClass},
        {&ZavSystemCallEC, &ZavSystemCallErrorClass},
        {&ZavScopeEC, &ZavScopeErrorClass},
    };
    for (const auto& row : kByCode) {
        if (chain && chain->code == static_cast<int32_t>(*row.code)) return *row.klass;
    }
    return ZavInternalErrorClass;
}

// A subclass whose "init" skips `super` still needs somewhere to keep the message.
Value with_exception_data(Value instance) {
    if (!instance.as<Exception>()) attach<Exception>(instance.object()).error().clear();
    return instance;
}

// An instance of a class whose "init" is Exception's own, which does no more than attach the data: made so
// here, without the call. Nothing where another "init" has to run. In line in both callers, so that the
// failures of native methods, which come through new_exception() alone, pay for no call.
[[gnu::always_inline]] inline Value with_builtin_init(zavkl_obj_t* klass) {
    if (!runtime.shortcuts || !living(as_object(klass))) return {};
    const Found& found = lifecycle_of(as_object(klass)).init;
    if (!found.function || found.function->builtin != init<Exception>) return {};
    Value instance = allocate_instance(as_object(klass));
    // Nothing has seen the object yet, so its payload is free for the data unless variables lie there.
    if (instance.object()->room == 0) {
        attach_to_new<Exception>(instance.object());
    } else if (attach<Exception>(instance.object()).error().clear()) {
        return {};
    }
    initialised(as_object(klass), instance.object());
    return instance;
}

Result<Value> new_exception(zavkl_obj_t* klass) {
    if (Value instance = with_builtin_init(klass); !instance.is_nothing()) return instance;
    Value instance = ZAV_TRY(instantiate(klass), kCannotCreate);
    if (instance.as<Exception>()) return instance;
    if (!descends_from(klass, ZavExceptionClass)) return wrong_type().wrap(kCannotCreate);
    return with_exception_data(std::move(instance));
}

// Makes the chain's lines the message. They are printed without labels, for which the links become plain.
void take_message(Value& exception, zavkl_error_t* chain) {
    zav_exc_t* data = exception.as<Exception>();
    if (!data || !chain) return;
    zavkl_error_set_type_all(chain, ZAVKL_ERROR_TYPE_PLAIN);
    std::string& message = data->new_message();
    zavkl_error_handle(
        chain,
        [](const char* line, void* joined) {
            auto& lines = *static_cast<std::string*>(joined);
            if (!lines.empty()) lines += '\n';
            lines += line;
        },
        &message);
}

// The exception that a chain carries; nothing for any other chain.
Value carried_by(zavkl_error_t* chain) {
    if (Value passing = passing_exception(chain); !passing.is_nothing()) return passing;
    if (!chain || chain->code != static_cast<int32_t>(ZavWrappedExcEC)) return {};
    Value carried = Value::of(static_cast<zavkl_obj_t*>(zavkl_error_get_data_first(chain)));
    take_message(carried, chain);
    return carried;
}

Location location_of(const char* file, uint32_t line, uint32_t first_column = 0, uint32_t last_column = 0) {
    return {intern_if_given(file), line, static_cast<int32_t>(first_column),
            static_cast<int32_t>(last_column)};
}

}  // namespace

// Where no "init" of a script runs to make the instance, nothing can change the text meanwhile, so it is
// copied once, into its place. Otherwise it is copied before that "init" runs.
Result<Value> make_exception(zavkl_obj_t* klass, std::string_view message) {
    if (Value exception = with_builtin_init(klass); !exception.is_nothing()) {
        if (!message.empty()) exception.as<Exception>()->message.emplace(message);
        return exception;
    }
    return make_exception(klass, std::string(message));
}

Result<Value> make_exception(zavkl_obj_t* klass, std::string&& message) {
    Value exception = ZAV_TRY(new_exception(klass));
    if (!message.empty()) exception.as<Exception>()->message = std::move(message);
    return exception;
}

Value exception_for(Error error) {
    Value exception = carried_by(error);
    if (exception.is_nothing()) {
        // What went wrong first matters more than a failure of the class's "init".
        Result<Value> created = new_exception(class_for(error));
        exception = created.error().clear() ? with_exception_data(allocate(class_for(error)))
                                            : std::move(created.value());
        take_message(exception, error);
    }
    error.clear();
    return exception;
}

void set_location(Object* exception, const Location& location, const char* function) {
    if (auto* data = data_of<Exception>(exception)) data->in_script.move_to(location, function);
}

void add_backtrace(Object* exception, const Location& location, const char* function) {
    if (auto* data = data_of<Exception>(exception)) data->add(location, intern_if_given(function));
}

Error print_exception(Value& exception) {
    Value self = Value::of(exception.object());
    Value description = ZAV_TRY(to_s(self), "Cannot print exception.");
    print_string(description);

    Text text;
    text.append('\n');
    if (const auto* data = self.as<Exception>(); data && !data->backtrace.empty()) {
        text.append("Backtrace:\n");
        for (const BacktraceEntry& entry : data->backtrace) {
            write(text, entry);
            text.append('\n');
        }
    }
    print(text.view());
    return {};
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_exc_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Exception class engine.";
    ZAV_TRY(register_type(Exception::kType, "exception"), kContext);
    ZAV_TRY(define_class(&ZavExceptionClass, "Exception", ZavObjectClass, kMethods), kContext);
    for (const auto& row : kSubclasses)
        ZAV_TRY(define_class(row.klass, row.name, *row.superclass, {}), kContext);
    return nullptr;
}

zavkl_error_t* zav_exc_instance_create_i(zavkl_obj_t** out, const char* message, zavkl_obj_t* klass,
                                         uint32_t flags, zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*,
                                         uint32_t line, const char* file, const char* func) {
    Creation creation(out, flags, parser, pool);
    Value exception = ZAV_TRY(new_exception(klass));
    if (message) {
        exception.as<Exception>()->message = message;
        zav_exc_set_sloc(exception.object(), line, file, func);
    }
    return creation.deliver(std::move(exception));
}

zavkl_error_t* zav_exc_instance_create_err(zavkl_obj_t** out, zavkl_error_t* chain, uint32_t flags,
                                           zav_parser_t* parser, apr_pool_t* pool, apr_pool_t*) {
    if (chain && chain->code == static_cast<int32_t>(ZavMPISynchEC)) {
        return fail(0, "Exception for MPI synchronization error cannot be created.");
    }
    Creation creation(out, flags, parser, pool);
    if (Value carried = carried_by(chain); !carried.is_nothing()) {
        *out = hand_out(carried.object());
        return nullptr;
    }
    Value exception = ZAV_TRY(new_exception(class_for(chain)));
    take_message(exception, chain);
    return creation.deliver(std::move(exception));
}

void zav_exc_set_uloc(zavkl_obj_t* exception, const char* file, const char* text, uint32_t line,
                      uint32_t first_column, uint32_t last_column) {
    set_location(as_object(exception), location_of(file, line, first_column, last_column), text);
}

void zav_exc_set_sloc(zavkl_obj_t* exception, uint32_t line, const char* file, const char* func) {
    if (auto* data = data_of<Exception>(exception)) data->in_source.move_to(location_of(file, line), func);
}

zavkl_error_t* zav_exc_backtrace_add(zavkl_obj_t* exception, const char* file, const char* text,
                                     uint32_t line, uint32_t first_column, uint32_t last_column) {
    add_backtrace(as_object(exception), location_of(file, line, first_column, last_column), text);
    return nullptr;
}

zavkl_error_t* zav_exc_sesprint(zavkl_obj_t* exception, zav_parser_t* parser, apr_pool_t*) {
    const ParserScope scope(parser);
    return print_exception(Borrowed(exception).value());
}
