// Binding the arguments of a call to the formals of a script function.
#include <zav/arguments.h>
#include <zav/errors.h>

#include <algorithm>

#include "engine/dispatch/function.hpp"
#include "engine/native/border.hpp"
#include "engine/objects/variable.hpp"

namespace zav {
namespace {

// An argument that a formal has taken is left holding nothing, which no argument does otherwise.
class Binder {
public:
    Binder(Object* scope, std::span<const Formal> formals, Arguments arguments, Entry* declared)
        : scope_(scope), formals_(formals), declared_(declared), arguments_(arguments) {
        for (const Formal& formal : formals) {
            if (formal.role == Formal::kNormal) ++(formal.has_default ? optional_ : required_);
        }
        for (const Argument& argument : arguments) ++(argument.name ? named_ : positional_);
    }

    Error bind(const Formal& formal) {
        switch (formal.role) {
            case Formal::kNormal: return formal.has_default ? bind_optional(formal) : bind_required(formal);
            case Formal::kNamed: return bind_named(formal);
            case Formal::kRest: return bind_rest(formal);
        }
        return {};
    }

    Error check_all_used() const {
        if (positional_ == 0 && named_ == 0) return {};
        const Error error = fail(0, "There is (are) unused function arguments(s).");
        if (positional_ > 0)
            zavkl_error_compose(error, failf(0, "%d normal argument(s) is (are) not used.", positional_));
        if (named_ > 0)
            zavkl_error_compose(error, failf(0, "%d named argument(s) is (are) not used.", named_));
        return error;
    }

private:
    Value next_positional() {
        while (arguments_[next_].name) ++next_;
        --positional_;
        return std::move(arguments_[next_++].value);
    }

    // The formal's variable: where the formals were declared in order, the one at its position.
    Entry* variable_of(const Formal& formal) const {
        return declared_ ? declared_ + (&formal - formals_.data()) : scope_->variables.find(formal.name);
    }

    Error store(const Formal& formal, Value&& value) {
        Entry* entry = variable_of(formal);
        if (!entry) return failf(ZavNoVariableEC, "Cannot find variable '%s'", formal.name->c_str());
        return assign(*entry, std::move(value));
    }

    Error bind_required(const Formal& formal) {
        if (positional_ == 0) {
            return failf(ZavNoVariableEC, "Cannot find value for the required argument '%s'",
                         formal.name->c_str());
        }
        --required_;
        return store(formal, next_positional());
    }

    Error bind_optional(const Formal& formal) {
        if (positional_ <= required_) return {};
        --optional_;
        return store(formal, next_positional());
    }

    Error bind_named(const Formal& formal) {
        const auto argument = std::ranges::find_if(arguments_, [&](const Argument& candidate) {
            return candidate.name == formal.name && !candidate.value.is_nothing();
        });
        const char* name = formal.name->c_str();
        if (argument == arguments_.end()) {
            if (formal.has_default) return {};
            return failf(ZavNoVariableEC, "Cannot find value for the required named argument '%s'", name);
        }
        if (!variable_of(formal)) {
            return failf(ZavNoVariableEC, "Cannot find variable corresponding to the named argument '%s'",
                         name);
        }
        --named_;
        return store(formal, Value(std::move(argument->value)));
    }

    // Leaves one argument for each normal formal that is not bound yet. The rest usually lies side by side,
    // with no named argument among it, and goes into the Array straight from the arguments.
    Error bind_rest(const Formal& formal) {
        const size_t count = std::max(positional_ - required_ - optional_, 0);
        while (next_ < arguments_.size() && arguments_[next_].name) ++next_;
        const Arguments run = arguments_.subspan(next_, std::min(count, arguments_.size() - next_));
        if (run.size() == count && std::ranges::none_of(run, &Argument::name)) {
            next_ += count;
            positional_ -= static_cast<int>(count);
            return store(formal, ZAV_TRY(make_array_from(run)));
        }
        std::vector<Value> rest;
        rest.reserve(count);
        while (positional_ > required_ + optional_) rest.push_back(next_positional());
        return store(formal, ZAV_TRY(make_array(rest)));
    }

    Object* scope_;
    std::span<const Formal> formals_;
    Entry* declared_;
    Arguments arguments_;
    size_t next_ = 0;
    int required_ = 0;  // these four count what is still to be bound
    int optional_ = 0;
    int positional_ = 0;
    int named_ = 0;
};

// The chain's elements in source order, each made the parent of the one before it.
std::vector<zav_ast_t*> relinked(zav_ast_t* chain) {
    std::vector<zav_ast_t*> nodes = in_source_order(chain);
    for (size_t i = 1; i < nodes.size(); ++i) nodes[i - 1]->parent = nodes[i];
    return nodes;
}

}  // namespace

Error bind_arguments(Object* scope, std::span<const Formal> formals, Arguments arguments, Entry* declared) {
    Binder binder(scope, formals, arguments, declared);
    for (const Formal& formal : formals) ZAV_TRY(binder.bind(formal));
    return binder.check_all_used();
}

Formal formal_from(const zav_ast_farg_t& record) {
    return {intern(record.name), static_cast<Formal::Role>(record.kind), record.default_value != nullptr};
}

}  // namespace zav

using namespace zav;

zavkl_error_t* zav_ast_llist_setfargs(zavkl_obj_t* scope, zav_ast_t* formal_chain, zav_ast_t* arguments,
                                      zav_parser_t* parser, apr_pool_t*) {
    std::vector<Formal> formals;
    for (zav_ast_t* node : relinked(formal_chain)) {
        auto* record = static_cast<zav_ast_farg_t*>(node->value);
        record->mark = 0;
        formals.push_back(formal_from(*record));
    }
    const ParserScope parser_scope(parser);
    BorrowedArguments values(arguments);
    const Error error = bind_arguments(as_object(scope), formals, values.get());
    for (size_t i = 0; zav_ast_t * node : relinked(arguments)) {
        node->flags &= ~ZAV_AST_FLAG_CONSUMED;
        if (values.get()[i++].value.is_nothing()) node->flags |= ZAV_AST_FLAG_CONSUMED;
    }
    return error;
}
