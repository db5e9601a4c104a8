// `class`, `package` and `object`: each finds or makes its target, and runs a body with that as self.
#include <zav/errors.h>

#include "engine/core/package.hpp"
#include "interpreter/eval/compiler.hpp"

namespace zav::eval {
namespace {

// Yields the target. The body has a scope of its own, from which the enclosing ones can be read.
Value run_body(Parser& parser, Node* body, Value target, Audience audience) {
    // Held here for the whole run, because local_scope below gets only its address.
    const Held scope(allocate(nullptr).object());
    Value result;
    {
        // The link to the caller's scope lives in this stack frame and goes on top of the existing
        // list without changing it: with two scopes on the stack, the body sees a count of three.
        // Both locals are declared before the overrides, so they outlive them and the parser is
        // never left pointing at a dead node.
        zavkl_sl_node_t enclosing{};
        enclosing.next = parser.scope_stack->top;
        enclosing.data = parser.local_scope;
        zavkl_stk_t stack{&enclosing, parser.scope_stack->count + 1};

        const Override scope_stack(parser.scope_stack, &stack);
        const Override local_scope(parser.local_scope, scope.address());
        const Override self(parser.self, target.object());
        // Exactly one of the three flags is true, so a class written inside a package turns
        // in_package off for its own body.
        const Override in_class(parser.in_class, audience == Audience::Class);
        const Override in_package(parser.in_package, audience == Audience::Package);
        const Override in_object(parser.in_object, audience == Audience::Object);
        body->perform(parser, result);
    }
    // Only a raised result gets out; an ordinary value of the body is dropped in favour of the
    // target.
    return result.is_raised() ? std::move(result) : std::move(target);
}

class ObjectBody final : public Node {
public:
    ObjectBody(Node* object, Node* body) : object_(object), body_(body) {}

    Value evaluate(Parser& parser) override {
        Value target = object_->evaluate(parser);
        if (target.is_raised()) return target;
        target.make_single();
        return run_body(parser, body_, std::move(target), Audience::Object);
    }

private:
    Node* object_;
    Node* body_;
};

class NamedBody final : public Node {
public:
    Value evaluate(Parser& parser) override {
        Value owner = scope->evaluate(parser);
        if (!qualified) owner = Value::of(parser.self);
        if (owner.is_raised()) return owner;
        Value parent = superclass ? superclass->evaluate(parser) : Value::of(ZavObjectClass);
        if (parent.is_raised()) return parent;

        // An error becomes a raised value located at the definition, and the body is not run.
        Value target = or_raise(find_or_define(owner.object(), parent.object()), at, parser);
        if (target.is_raised()) return target;
        return run_body(parser, body, std::move(target), audience);
    }

    Audience audience = Audience::Class;
    Name name = nullptr;
    bool qualified = false;
    Node* scope = nullptr;
    Node* superclass = nullptr;  // null when none is written
    Node* body = nullptr;
    Location at;

private:
    Result<Value> find_or_define(Object* owner, Object* parent) const {
        Entry* entry = owner->variables.find(name);
        // Only the owner's own variables are searched, so a class of the same name elsewhere is
        // not reopened but a new one is made here.
        Value existing = entry ? entry->cell.get() : Value();
        if (audience == Audience::Package) {
            if (existing.is_nothing()) return new_package(name->c_str(), owner);
            if (!existing.as<Package>()) return holds_no("package").wrap("Cannot define package.");
        } else {
            if (existing.is_nothing()) return new_class(name->c_str(), parent, owner);
            // After `Foo = 1`, `class Foo` ends here with "'Foo' is not a class."
            if (!existing.as<Class>()) return holds_no("class").wrap("Cannot define class.");
            // Tests the written superclass, not parent, which defaults to ZavObjectClass:
            // otherwise a plain reopening would pass that default as the new superclass.
            if (superclass) ZAV_TRY(zav_class_set_super(existing.object(), parent));
        }
        return existing;
    }

    Error holds_no(const char* what) const {
        return failf(ZavWrongObjTypeEC, "'%s' is not a %s.", name->c_str(), what);
    }
};

}  // namespace

Node* Compiler::definition(const zav_ast_t& tree) {
    if (tree.type == AST_TYPE_OBJBLOCK) return make<ObjectBody>(required(tree.child1), required(tree.child2));

    const zav_ast_t& path = *tree.child1;
    auto* node = make<NamedBody>();
    node->audience = tree.type == AST_TYPE_CLASS ? Audience::Class : Audience::Package;
    node->name = name_of(path);
    node->qualified = path.child1 != nullptr;
    node->scope = compile(&path);
    node->superclass = compile(tree.child2);
    // The body hangs from value here, since child2 holds the superclass; in an object block child2
    // is the body.
    node->body = required(static_cast<const zav_ast_t*>(tree.value));
    node->at = location_of(tree);
    return node;
}

}  // namespace zav::eval
