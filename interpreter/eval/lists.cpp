#include "interpreter/eval/lists.hpp"

#include <zav/exception.h>

#include "engine/native/border.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/syntax/tree.hpp"

namespace zav::eval {
namespace {

// Several values, as in `return a, b`.
class Values final : public Node {
public:
    explicit Values(ExpressionList list) : list_(std::move(list)) {}

    Value evaluate(Parser& parser) override {
        ArgumentList values;
        if (Value failure; !list_.evaluate(parser, values, failure)) return failure;
        return Value::list(values.take_values());
    }

private:
    ExpressionList list_;
};

class ArrayLiteral final : public Node {
public:
    ArrayLiteral(ExpressionList list, const Location& at) : list_(std::move(list)), at_(at) {}

    Value evaluate(Parser& parser) override {
        ArgumentList items;
        if (Value failure; !list_.evaluate(parser, items, failure)) return failure;
        std::vector<Value> values = items.take_values();
        return or_raise(make_array(values), at_, parser);
    }

private:
    ExpressionList list_;
    Location at_;
};

}  // namespace

void ArgumentList::grow() {
    capacity_ *= 2;
    auto* larger = static_cast<Argument*>(operator new(capacity_ * sizeof(Argument)));
    std::uninitialized_move_n(data_, size_, larger);
    if (data_ != near_) operator delete(data_);
    data_ = larger;
}

std::vector<Value> ArgumentList::take_values() {
    std::vector<Value> values;
    values.reserve(size_);
    for (Argument& argument : get()) values.push_back(std::move(argument.value));
    return values;
}

void ExpressionList::trace() const {
    trace_node(*traced, ZAV_TRAVERSE_EVALUATE);
}

Value ExpressionList::missing_item(Parser& parser) {
    return raise(ZavArgumentErrorClass, "Object missing in argument list.", {}, parser);
}

bool ExpressionList::add_unusual(Parser& parser, const Item& item, Value value, ArgumentList& out,
                                 Value& failure) {
    if (value.is_raised()) {
        failure = std::move(value);
        return false;
    }
    if (!item.is_splat) {
        failure = missing_item(parser);
        return false;
    }
    out.add_all(std::move(value));
    return true;
}

ExpressionList Compiler::list(const zav_ast_t* tree) {
    ExpressionList list;
    const auto add = [&](const zav_ast_t* item) {
        const Name label = item && item->type == AST_TYPE_NARG ? name_of(*item) : nullptr;
        list.items.push_back({required(item), label, item && item->type == AST_TYPE_SPLAT});
    };
    if (tree && tree->type != AST_TYPE_VALUES) {
        add(tree);
    } else {
        list.traced = traced(tree);
        for (const zav_ast_t* item : elements_of(tree)) add(item);
    }
    return list;
}

Node* Compiler::values(const zav_ast_t& tree) {
    ExpressionList items = list(&tree);
    items.traced = nullptr;  // as a node it is traced like any other
    return make<Values>(std::move(items));
}

Node* Compiler::array_literal(const zav_ast_t& tree) {
    return make<ArrayLiteral>(list(tree.child1), location_of(tree));
}

}  // namespace zav::eval
