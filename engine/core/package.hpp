// Packages and classes as data, and the changes that scripts and C code make to them.
#pragma once

#include <zav/class.h>

#include <string>

#include "engine/objects/value.hpp"

namespace zav {

class Call;

struct Package {
    struct Data {
        std::string name;
        Behaviour lent;  // to those who mix the package in; for a class, to its instances
        Object* owner = nullptr;

        void reset();
    };
    static constexpr uint32_t kType = ZAV_DTYPE_PACKAGE;
    static zavkl_obj_t* klass() { return ZavPackageClass; }
};

struct Class {
    struct Data {
        std::string name;
        Object* superclass = nullptr;  // holds a use count that is given back only when it is replaced

        void reset() {}
    };
    static constexpr uint32_t kType = ZAV_DTYPE_CLASS;
    static zavkl_obj_t* klass() { return ZavMainClass; }
};

// Who is to get a method or a mix-in: the object alone, the users of a package, or a class's instances.
enum class Audience { Object, Package, Class };

// The audience of a definition that the parser's innermost body makes.
inline Audience audience_of(const zav_parser_t* parser) {
    if (parser && parser->in_class) return Audience::Class;
    return parser && parser->in_package ? Audience::Package : Audience::Object;
}

// The variable of the new method is made only when `out_variable` asks for it.
Error add_method(Audience audience, Object* owner, Name name, Object* func,
                 zavkl_obj_t** out_variable = nullptr);

// Enters a Func that was made for the purpose, and returns it. `what` names its kind in the messages.
Result<Value> add_new_method(Audience audience, Object* owner, Name name, Result<Value> func,
                             const char* what, zavkl_obj_t** out_variable = nullptr);

// Makes a new script function the value of a variable, which may exist already, and returns it.
Result<Value> bind_function(Object* object, Name name, Result<Value> created);

enum class Accessor { Reader, Writer };

// Returns the accessor's Func.
Result<Value> add_accessor(Audience audience, Object* owner, Accessor accessor, Name attribute,
                           zavkl_obj_t** out_variable = nullptr);

enum class Position { Prepend, Append };

Error mix_in(Audience audience, Object* owner, Position position, Object* package);

// Removes the methods and gives up the packages.
void clear_behaviour(Behaviour& behaviour, Object* owner);

// A package or class that is bound under its name in the scope, or else in the main object.
Result<Value> new_package(const char* name, zavkl_obj_t* scope);
Result<Value> new_class(const char* name, zavkl_obj_t* superclass, zavkl_obj_t* scope);

// The built-in "new" of classes. Where it would run a script's "init", the evaluator may do its work.
Error new_instance(Call& call);

// Object's own "init", which does nothing, whatever it is given.
Error init_object(Call& call);

// Null also for an object that is no class.
Object* superclass_of(Object* klass);

// Whether `klass` is `ancestor` or has it among its superclasses.
bool descends_from(zavkl_obj_t* klass, const zavkl_obj_t* ancestor);

}  // namespace zav
