// The class Func: making Func objects and closures, and the accessors that are Funcs.
#include <zavkl/str.h>

#include "engine/native/call.hpp"
#include "engine/objects/blocks.hpp"
#include "engine/objects/heap.hpp"
#include "engine/objects/variable.hpp"

zavkl_obj_t* ZavFuncClass = nullptr;

namespace zav {
namespace {

// Closures are made and dropped as often as calls are made.
constinit Blocks<sizeof(Captured)> captured_blocks;

Result<Entry*> attribute_of(Value& self, Name name) {
    if (Entry* entry = self.object()->variables.find(name)) return entry;
    return failf(ZavObjectVarEC, "No variable '%s' found.", name->c_str());
}

Error closure(Call& call) {
    Function function = *ZAV_TRY(call.receiver<Func>());
    enclose(function, call.parser());
    return call.answer(make_func(std::move(function)));
}

constexpr Method kMethods[] = {
    {"init", init<Func>, kLifecycle},
    {"fini", fini<Func>, kLifecycle},
    {"closure", closure},
};

Error run_accessor(Builtin accessor, zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* name,
                   zav_parser_t* parser, apr_pool_t* pool) {
    const Function function{accessor, reinterpret_cast<intptr_t>(intern(static_cast<const char*>(name)))};
    return call_from_c(self, arguments, result, parser, pool,
                       [&](Value& receiver, Arguments values, Value& out) {
                           return run_builtin(function, receiver, values, out);
                       });
}

}  // namespace

Captured::Captured(const zav_parser_t& parser) : stack{near_, parser.scope_stack->count + 1} {
    if (stack.count > std::size(near_)) {
        far_ = std::make_unique<zavkl_sl_node_t[]>(stack.count);
        stack.top = far_.get();
    }
    const zavkl_sl_node_t innermost{0, parser.scope_stack->top, parser.local_scope};
    zavkl_sl_node_t* copy = stack.top;
    for (const zavkl_sl_node_t* node = &innermost; node; node = node->next, ++copy) {
        *copy = {0, node->next ? copy + 1 : nullptr, node->data};
        ++static_cast<Object*>(node->data)->uses;
    }
}

// A scope that only this closure still held goes back to the spare scopes, as it would at the end of a call.
Captured::~Captured() {
    for (const zavkl_sl_node_t* node = stack.top; node; node = node->next)
        release_scope(static_cast<Object*>(node->data));
}

void* Captured::operator new(size_t) {
    return captured_blocks.take();
}

void Captured::operator delete(void* block) {
    captured_blocks.give(block);
}

void enclose(Function& function, const zav_parser_t* parser) {
    function.flags = 0;
    function.native.line = 0;
    function.native.file = nullptr;
    if (function.script && parser) function.captured = Counted(new Captured(*parser));
}

bool is_builtin_closure(const Function* function) {
    return function && function->builtin == closure;
}

Result<Value> make_func(Function function) {
    // There is no "init" yet while the class's own methods are made.
    Value func = ZAV_TRY(make_empty<Func>());
    Function* data = func.as<Func>();
    if (!data) data = ZAV_TRY(attach<Func>(func.object()), "Cannot create func.");
    *data = std::move(function);
    return func;
}

Result<Value> make_script_func(zav_ast_t* body, zav_ast_t* formals, uint32_t flags) {
    Result<Value> func = Value();
    const auto compile = [&] { func = compile_function(body, formals); };
    if (runtime.parser) {
        compile();
    } else {
        ZAV_TRY(with_own_parser(compile));
    }
    if (!func.error()) func.value().as<Func>()->flags = flags;
    return func;
}

Error read_attribute(Call& call) {
    Value value = ZAV_TRY(attribute_of(call.self(), reinterpret_cast<Name>(call.variant())))->cell.get();
    value.make_single();
    return call.answer(std::move(value));
}

Error write_attribute(Call& call) {
    Entry* entry = ZAV_TRY(attribute_of(call.self(), reinterpret_cast<Name>(call.variant())));
    Value& value = *ZAV_TRY(call.operand());
    ZAV_TRY(assign(*entry, value.share()));
    return call.answer(value.share());
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_func_engine_init(apr_pool_t*) {
    constexpr const char* kContext = "Cannot initialize Func class.";
    ZAV_TRY(register_type(Func::kType, "func"), kContext);
    return define_class(&ZavFuncClass, "Func", ZavObjectClass, kMethods).wrap(kContext);
}

zavkl_error_t* zav_func_instance_create(zavkl_obj_t** out, const void* definition, int kind,
                                        uint32_t funcflags, uint32_t objflags, zav_parser_t* parser,
                                        apr_pool_t* pool, apr_pool_t*) {
    Creation creation(out, objflags, parser, pool);
    if (kind == ZAV_FUNC_C) {
        return creation.deliver(
            make_func({.native = *static_cast<const zav_cfuncdef_t*>(definition), .flags = funcflags}));
    }
    if (kind != ZAV_FUNC_SCRIPT) return fail(0, "Incorrect function type.");
    const auto* trees = static_cast<const zav_deffuncdef_t*>(definition);
    return creation.deliver(make_script_func(trees->body, trees->formals, funcflags));
}

zavkl_error_t* zav_func_instance_create_cfunc_i(zavkl_obj_t** out, zav_cfunc_t fn, uint32_t line,
                                                const char* file, void* cfuncdata, uint32_t funcflags,
                                                uint32_t objflags, zav_parser_t* parser, apr_pool_t* pool,
                                                apr_pool_t* temporary) {
    const zav_cfuncdef_t definition{fn, cfuncdata, line, file};
    return zav_func_instance_create(out, &definition, ZAV_FUNC_C, funcflags, objflags, parser, pool,
                                    temporary);
}

zavkl_error_t* zav_func_exec(zavkl_obj_t* func, const char* name, zavkl_obj_t* self, zav_ast_t* arguments,
                             zav_ast_t** result, zav_parser_t* parser, apr_pool_t* pool) {
    const AddressName address(func);
    const Borrowed callee(func);
    return call_from_c(self, arguments, result, parser, pool,
                       [&](Value& receiver, Arguments values, Value& out) {
                           const Found found{as_object(func), func ? data_of<Func>(func) : nullptr};
                           return run_function(found, name ? name : address.text, receiver, values, out);
                       });
}

uint32_t zav_func_get_flags(zavkl_obj_t* func) {
    const Function* function = data_of<Func>(func);
    return function ? function->flags : 0;
}

zavkl_error_t* zav_func_set_cfuncdata(zavkl_obj_t* func, void* cfuncdata) {
    constexpr const char* kContext = "Cannot set data for c-function.";
    Function* function = ZAV_TRY(require<Func>(func), kContext);
    if (function->script) return fail(ZavInternalEC, "Incorrect function type.").wrap(kContext);
    function->native.cfuncdata = cfuncdata;
    if (function->builtin == read_attribute || function->builtin == write_attribute) {
        function->variant = reinterpret_cast<intptr_t>(intern(static_cast<const char*>(cfuncdata)));
    }
    return nullptr;
}

int zav_func_to_debug_str(zavkl_obj_t* func, char* buffer, size_t size) {
    const Function* function = data_of<Func>(func);
    if (!function) return zavkl_str_snprintf(buffer, size, "undeffunc");
    if (function->script) return zavkl_str_snprintf(buffer, size, "deffunc");
    return zavkl_str_snprintf(buffer, size, "cfunc (line %d, file %s)", function->native.line,
                              function->native.file ? function->native.file : "undefined");
}

// Where a script reads nil, C is told that the variable holds no object.
zavkl_error_t* zav_func_read_func(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* name,
                                  zav_parser_t* parser, apr_pool_t* pool) {
    ZAV_TRY(run_accessor(read_attribute, self, arguments, result, name, parser, pool));
    Entry* entry = as_object(self)->variables.find(intern(static_cast<const char*>(name)));
    if (result && *result && entry && entry->cell.get().is_nothing()) (*result)->value = nullptr;
    return nullptr;
}

zavkl_error_t* zav_func_write_func(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* name,
                                   zav_parser_t* parser, apr_pool_t* pool) {
    return run_accessor(write_attribute, self, arguments, result, name, parser, pool);
}
