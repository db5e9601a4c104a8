// What the tests of the object engine's C API share: objects, methods that leave a trace, and a way to and
// from scripts. Every object that a test makes ends with the fixture's pool.
#pragma once

#include <zav/ast.h>
#include <zav/class.h>
#include <zav/datatype.h>
#include <zav/errors.h>
#include <zav/func.h>
#include <zav/object.h>
#include <zavkl/signal.h>

#include <list>

#include "tests/support/interpreter.hpp"

namespace zav::test {

// Clears the chain and returns its messages, joined by "|"; a link without one shows its code's text.
inline std::string messages(zavkl_error_t* chain) {
    zavkl_error_set_type_all(chain, ZAVKL_ERROR_TYPE_PLAIN);
    std::string text = printed(chain);
    for (size_t end; (end = text.find(" \n")) != text.npos;)
        text.replace(end, 2, end + 2 < text.size() ? "|" : "");
    return text;
}

class EngineTest : public InterpreterTest {
protected:
    zavkl_obj_t* create(zavkl_obj_t* klass = ZavObjectClass, uint32_t flags = 0) {
        zavkl_obj_t* object = nullptr;
        EXPECT_OK(zav_obj_create(&object, 0, nullptr, flags, klass, nullptr, pool()));
        return object;
    }

    zavkl_obj_t* new_class(const char* name, zavkl_obj_t* superclass = ZavObjectClass) {
        zavkl_obj_t* klass = nullptr;
        EXPECT_OK(zav_class_create(&klass, name, nullptr, pool(), pool()));
        EXPECT_OK(zav_class_set_super(klass, superclass));
        return klass;
    }

    zavkl_obj_t* new_package(const char* name = "P") {
        zavkl_obj_t* package = nullptr;
        EXPECT_OK(zav_pkg_create(&package, name, nullptr, pool(), pool()));
        return package;
    }

    // A Func that adds the mark to `events`, and then fails if the mark is "!".
    zavkl_obj_t* noting(const char* mark) {
        const auto note = [](zavkl_obj_t*, zav_ast_t*, zav_ast_t**, void* data, zav_parser_t*,
                             apr_pool_t*) -> zavkl_error_t* {
            const std::string text = static_cast<Note*>(data)->add();
            return text == "!" ? fail(0, "Refused.") : Error();
        };
        zavkl_obj_t* func = nullptr;
        EXPECT_OK(zav_func_instance_create_cfunc_i(&func, note, 0, nullptr,
                                                   &notes_.emplace_back(Note{events, mark}), 0, 0, nullptr,
                                                   pool(), pool()));
        return func;
    }

    // Makes the signal add the mark to `events`.
    zavkl_obj_t* watch(zavkl_obj_t* emitter, int32_t signal, const char* mark) {
        const auto note = [](zavkl_obj_t*, int32_t, void*, void* user, void*) {
            static_cast<Note*>(user)->add();
        };
        EXPECT_OK(
            zavkl_obj_connect(emitter, signal, emitter, note, &notes_.emplace_back(Note{events, mark})));
        return emitter;
    }

    // An object whose end adds the mark to `events`.
    zavkl_obj_t* mortal(const char* mark) { return watch(create(), ZAVKL_SIG_DESTROYED, mark); }

    std::string take_events() { return std::exchange(events, ""); }

    // The value of a script's expression, which lasts until the test ends.
    zavkl_obj_t* evaluate(const std::string& expression) {
        EXPECT_EQ(run_script("evaluated = " + expression + "\n"), "");
        zavkl_obj_t* value = zav_var_get_object(zav_obj_get_variable(ZavMainObject, "evaluated"));
        EXPECT_OK(zav_var_assign(new_variable(), value, nullptr));
        zav_obj_del_variable(ZavMainObject, "evaluated");
        return value;
    }

    // What a script prints that knows the object as `it`.
    static std::string run_with(zavkl_obj_t* it, const std::string& source) {
        zav_obj_inc_used(it);
        EXPECT_OK(zav_obj_add_variable(ZavMainObject, "it", it, nullptr, nullptr));
        std::string output = run_script(source + "\n");
        zav_obj_del_variable(ZavMainObject, "it");
        zav_obj_dec_used(it);
        return output;
    }

    zavkl_obj_t* new_variable() {
        zavkl_obj_t* variable = nullptr;
        EXPECT_OK(zav_var_create(&variable, "v", pool()));
        return variable;
    }

    zavkl_error_t* apply(zavkl_obj_t* self, const char* name, zav_ast_t* arguments = nullptr) {
        result = nullptr;
        return zav_obj_method_apply(self, arguments, name, &result, nullptr, pool());
    }

    // The argument chain for source texts such as "1" and "key: 2".
    zav_ast_t* arguments(const std::vector<std::string>& sources) {
        zav_ast_t* chain = nullptr;
        for (const std::string& source : sources) {
            const size_t colon = source.find(':');
            chain = colon == source.npos
                        ? zav_ast_newast(AST_TYPE_VALUES, evaluate(source), chain, nullptr, pool())
                        : zav_ast_newnarg(AST_TYPE_VALUES, source.substr(0, colon).c_str(),
                                          evaluate(source.substr(colon + 1)), chain, pool());
        }
        return chain;
    }

    static int64_t integer_in(void* object) {
        const void* data =
            object ? zav_obj_get_data(static_cast<zavkl_obj_t*>(object), ZAV_DTYPE_INTEGER) : nullptr;
        return data ? *static_cast<const int64_t*>(data) : -1;
    }

    apr_pool_t* pool() { return pool_.get(); }

    std::string events;
    zav_ast_t* result = nullptr;

private:
    struct Note {
        std::string& events;
        std::string mark;

        const std::string& add() {
            events += mark;
            return mark;
        }
    };

    std::list<Note> notes_;
    Pool pool_ = new_pool();  // goes first, while the notes are still there
};

}  // namespace zav::test
