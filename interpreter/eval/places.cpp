// The less common places: globals and names qualified by a scope.
#include "interpreter/eval/places.hpp"

#include <zavxx/text.hpp>

#include "interpreter/eval/compiler.hpp"
#include "interpreter/syntax/tree.hpp"

namespace zav::eval {
namespace {

// Looks only in ZavMainObject, so a local of the same name is never consulted. A missing variable
// is added there with an empty cell when this place creates; otherwise `held` receives the name
// error.
class GlobalPlace final : public Place {
public:
    using Place::Place;

    Slot find(Parser&) override { return find_in(ZavMainObject); }

    Slot resolve(Parser& parser, Value& held) override {
        const Slot slot = find(parser);
        return slot.entry ? slot : resolve_missing(ZavMainObject, parser, held);
    }
};

class ScopedPlace final : public Place {
public:
    ScopedPlace(Node* scope, Name name, bool creates, const Location& at)
        : Place(name, creates, at), scope_(scope) {}

    // Only a scope that is a leaf is looked at, since a read counts as one level of a glimpse.
    Slot find(Parser& parser) override {
        if (!scope_is_leaf || !scope_->can_glimpse()) return {};
        const Glimpse scope = scope_->glimpse(parser);
        return scope.kind == Kind::Object ? find_in(scope.object()) : Slot{};
    }

    Slot resolve(Parser& parser, Value& held) override {
        Value scope = scope_->evaluate(parser);
        // A scope that raised is no object to search: its exception moves into `held`, and the
        // slot without an entry tells the caller to take it from there.
        if (scope.is_raised()) {
            held = std::move(scope);
            return {};
        }
        scope.make_single();
        // The entry lies in the scope object's own table, and the scope may be a temporary, so
        // `held` keeps a share of it while the caller uses the slot. If the variable is missing
        // and not created, the exception replaces that share.
        held = scope.share();
        const Slot slot = find_in(scope.object());
        return slot.entry ? slot : resolve_missing(scope.object(), parser, held);
    }

    bool scope_is_leaf = false;

private:
    Node* scope_;
};

// Finds nothing quietly, so share() and copy() return false and a read or assignment has to come
// through resolve(), where the trace is made.
class TracedPlace final : public Place {
public:
    TracedPlace(Place* place, const zav_ast_t& tree) : Place(*place), place_(place), tree_(tree) {}

    Slot find(Parser&) override { return {}; }

    Slot resolve(Parser& parser, Value& held) override {
        // Traced first, since resolving a scoped place evaluates its scope, which may run script
        // code.
        trace_node(tree_, ZAV_TRAVERSE_EVALUATE);
        return place_->resolve(parser, held);
    }

private:
    Place* place_;
    const zav_ast_t& tree_;
};

}  // namespace

Value Place::undefined(Parser& parser) const {
    Text message;
    message.appendf("Undefined variable '%s'", name_->c_str());
    return raise(ZavNameErrorClass, message.view(), at_, parser);
}

bool Place::share(Object* shared, Parser& parser) {
    // Passed as a Place, so resolve_quietly() is a virtual call here, unlike in the final kinds
    // that have their own share().
    return share_in(*this, shared, parser);
}

bool Place::copy(Cell unboxed, Parser& parser) {
    return copy_in(*this, unboxed, parser);
}

Place* Compiler::untraced_place(const zav_ast_t& tree) {
    const Name name = name_of(tree);
    const bool creates = symbol_of(tree).flags & ZAV_SYMBOL_FLAG_CREATE;
    const Location at = location_of(tree);
    if (tree.type == AST_TYPE_SCOPED_VAR) {
        const zav_ast_t* scope = tree.child1;
        auto* scoped = make<ScopedPlace>(required(scope), name, creates, at);
        // A scope that is itself a scoped variable has a child of type AST_TYPE_SCOPED_VAR, so it
        // is no leaf and find() gives nothing for it.
        scoped->scope_is_leaf =
            scope && (scope->type == AST_TYPE_ROOT_SCOPE ||
                      (scope->type == AST_TYPE_VARREF && scope->child1->type == AST_TYPE_VAR));
        return scoped;
    }
    switch (symbol_of(tree).kind) {
        case ZAV_SYMBOL_GVAR: return make<GlobalPlace>(name, creates, at);
        case ZAV_SYMBOL_IVAR: return make<InstancePlace>(name, creates, at);
        case ZAV_SYMBOL_CVAR: return make<ClassPlace>(name, creates, at);
        default: return make<LocalPlace>(name, creates, at);
    }
}

Place* Compiler::place(const zav_ast_t& tree) {
    Place* made = untraced_place(tree);
    return traced(&tree) ? make<TracedPlace>(made, tree) : made;
}

Node* Compiler::read(const zav_ast_t& variable) {
    // In a glance a formal is read from the glimpsed arguments; any other name falls through to an
    // ordinary read.
    if (Node* formal = glanced_formals_ ? glanced_formal(variable) : nullptr) return formal;
    return with_place(variable, [&]<typename P>(P* found) -> Node* { return make<Read<P>>(found); });
}

}  // namespace zav::eval
