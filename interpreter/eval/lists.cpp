#include "interpreter/eval/lists.hpp"

#include <zav/exception.h>

#include <algorithm>
#include <array>

#include "classes/collections/array.hpp"
#include "engine/native/border.hpp"
#include "interpreter/eval/compiler.hpp"
#include "interpreter/syntax/tree.hpp"

namespace zav::eval {
namespace {

// Several values, as in `return a, b`. Without a spread, each value goes straight into the list, which
// has room for all of them; labels are dropped, as the general road drops them.
class Values final : public Node {
public:
    explicit Values(ExpressionList list)
        : list_(std::move(list)),
          spreads_(std::ranges::any_of(list_.items, [](const auto& item) { return item.is_splat; })) {}

    // Nothing of the function runs after the values but its return.
    void place_last_in_function(bool value_too) override {
        if (value_too && !spreads_) list_.place_last_in_call();
    }

    Value evaluate(Parser& parser) override {
        if (!spreads_) return fill_list(parser);
        ArgumentList values;
        if (Value failure; !list_.evaluate(parser, values, failure)) return failure;
        return values.take_list();
    }

private:
    Value fill_list(Parser& parser) {
        ValueList* values = ValueList::with_room(list_.items.size());
        for (const ExpressionList::Item& item : list_.items) {
            Value value = runtime.shortcuts ? evaluate_item(item.node, parser) : item.node->evaluate(parser);
            if (value.is_raised() || value.is_nothing()) [[unlikely]] {
                ValueList::destroy(values);
                return value.is_raised() ? std::move(value) : ExpressionList::missing_item(parser);
            }
            value.make_single();
            values->add(std::move(value));
        }
        return Value::list(values);
    }

    // While the shortcuts hold: a new number that can be glimpsed, without a call, and a local that the
    // function reads for the last time, with the number that it holds as it stands (pass_local), as an
    // Array literal's items are evaluated. Anything else is evaluated.
    static Value evaluate_item(Node* node, Parser& parser) {
        if (node->makes_numbers && node->glimpse_depth > 0) {
            if (const Glimpse number = node->glimpse(parser); number.is_number())
                return Value::unboxed(number);
        }
        if (node->shape == Shape::Local) {
            const auto* read = static_cast<Read<LocalPlace>*>(node);
            const Entry* entry = read->place().find_at_hint(parser);
            if (entry && !entry->cell.is_boxed() && read->passes_for_last_time(*entry, parser)) {
                if (const Glimpse number = entry->cell.glimpse(); number.kind != Kind::None)
                    return Value::unboxed(number);
            }
        }
        return node->evaluate(parser);
    }

    ExpressionList list_;
    bool spreads_;
};

class ArrayLiteral final : public Node {
public:
    ArrayLiteral(ExpressionList list, const Location& at)
        : list_(std::move(list)),
          at_(at),
          fills_cells_(list_.items.size() <= kMostCells &&
                       std::ranges::none_of(list_.items,
                                            [](const auto& item) { return item.label || item.is_splat; })) {
        if (fills_cells_ && list_.items.size() <= ArrayData::kFewCells) {
            shape = Shape::FewCells;
            few_count_ = static_cast<uint8_t>(list_.items.size());
            for (size_t i = 0; i < few_count_; ++i) few_items_[i] = list_.items[i].node;
        }
    }

    // Nothing of the function runs after the Array is made but its store or return.
    void place_last_in_function(bool value_too) override {
        if (value_too && fills_cells_) list_.place_last_in_call();
    }

    void place_before_replacing(Name local, bool) override {
        if (fills_cells_) list_.place_last_reading_of(local);
    }

    const ExpressionList& list() const { return list_; }

    Value evaluate(Parser& parser) override {
        if (fills_cells_ && runtime.shortcuts && !list_.traced) return fill_cells(parser);
        ArgumentList items;
        if (Value failure; !list_.evaluate(parser, items, failure)) return failure;
        return or_raise(make_array_from(items.get()), at_, parser);
    }

    // For the shape FewCells: the Array straight into a cell that nobody has seen yet, which then holds
    // it, as an item of an enclosing literal or a gathered argument, with no pin on the way.
    bool fill_into(Cell& cell, Parser& parser, Value& failure) {
        if (list_.traced) [[unlikely]] {
            return evaluate_as_item(cell, this, parser, failure);
        }
        Object* array = make_of_few(parser, failure);
        cell = Cell::hold(array);
        return array;
    }

private:
    static constexpr size_t kMostCells = 8;

    // A few plain items go straight into cells, as a call's arguments go into its formals, and the Array is
    // made after them, as on the general road: no list of values, no pins, and no box for a new number.
    // Up to ArrayData::kFewCells of them are evaluated into the room that the Array then takes over.
    Value fill_cells(Parser& parser) {
        const size_t count = list_.items.size();
        if (count <= ArrayData::kFewCells) return fill_few_cells(parser);
        // Each cell is written before it counts, so none is initialised first.
        union Staged {
            Staged() {}
            Cell cells[kMostCells];
        } staged;
        const std::span filled(staged.cells, list_.items.size());
        for (size_t i = 0; i < filled.size(); ++i) {
            if (Value failure; !evaluate_into<true>(filled[i], list_.items[i].node, parser, failure))
                [[unlikely]] {
                give_back(filled.first(i));
                return failure.is_raised() ? std::move(failure) : ExpressionList::missing_item(parser);
            }
        }
        Result<Value> array = make_array_taking(filled);
        if (array.error()) [[unlikely]] {
            give_back(filled);
            return raise(array.error(), at_, parser.func_name);
        }
        return std::move(array.value());
    }

    Value fill_few_cells(Parser& parser) {
        Value failure;
        Object* array = make_of_few(parser, failure);
        return array ? Value::of(array) : std::move(failure);
    }

    // The new Array, neither held nor pinned; null when an item raised or gave nothing, and `failure` is
    // then the exception.
    [[gnu::always_inline]] Object* make_of_few(Parser& parser, Value& failure) {
        const size_t count = few_count_;
        Cell* room = count > 0 ? ArrayData::take_few_cells() : nullptr;
        for (size_t i = 0; i < count; ++i) {
            if (!evaluate_into<true>(room[i], few_items_[i], parser, failure)) [[unlikely]] {
                give_back({room, i});
                ArrayData::give_few_cells(room);
                if (!failure.is_raised()) failure = ExpressionList::missing_item(parser);
                return nullptr;
            }
        }
        return new_array_of_few(room, count);
    }

    // The values of the cells become temporaries again, which die as the general road's would.
    static void give_back(std::span<Cell> cells) {
        for (Cell& cell : cells) take_back(cell);
    }

    ExpressionList list_;
    Location at_;
    bool fills_cells_;  // a few items, none labelled or spread
    // For the shape FewCells: the count and the nodes of the items, which the list keeps as long as the
    // literal lives. Making the Array reads them here, with no list in between.
    uint8_t few_count_ = 0;
    Node* few_items_[ArrayData::kFewCells] = {};
};

// `*x`: the values that x's "*@" gives. In a list, the elements of an Array whose "*@" is the built-in one
// go into the list straight from its cells, as that method would give them, without the call and the list
// that it makes.
class Spread final : public Node {
public:
    Spread(Node* operand, const Location& at)
        : operand_(operand), message_(intern(op_to_ms(AST_TYPE_SPLAT)), at) {
        shape = Shape::Spread;
    }

    Value evaluate(Parser& parser) override {
        Value operand = operand_->evaluate(parser);
        if (operand.is_raised()) return operand;
        operand.make_single();
        return message_.send(parser, operand, Arguments());
    }

    // The same, where the values go into a list with room for `later` more: those of a plain Array are added
    // at once, and then nothing is given.
    Value spread(Parser& parser, ArgumentList& out, size_t later) {
        Value operand = operand_->evaluate(parser);
        if (operand.is_raised()) return operand;
        operand.make_single();
        ArrayData* elements = builtin_spread(operand);
        if (!elements) return message_.send(parser, operand, Arguments());
        // Nothing here runs a script, so the cells stay as they are; each element is what at() gives.
        const size_t count = elements->cells().size();
        out.reserve(out.size() + count + later);
        for (size_t i = 0; i < count; ++i) out.add(elements->at(i));
        return {};
    }

    // The operand, and its elements if it spreads them as the built-in does; otherwise what it spreads.
    ArrayData* operand_or_values(Parser& parser, Value& out) {
        out = operand_->evaluate(parser);
        if (out.is_raised()) return nullptr;
        out.make_single();
        if (ArrayData* elements = builtin_spread(out)) return elements;
        Value operand = std::move(out);
        out = message_.send(parser, operand, Arguments());
        return nullptr;
    }

    bool spreads_local() const { return operand_->shape == Shape::Local; }

    // The elements of the Array in the local variable that is the operand, if the variable lies at its hint
    // and the Array spreads itself as the built-in does; null when the operand has to be evaluated. Nothing
    // is pinned: the variable holds the Array while its cells are read, and reading them runs nothing.
    ArrayData* elements_at_hint(Parser& parser) {
        if (!spreads_local()) return nullptr;
        const Entry* entry = static_cast<Read<LocalPlace>*>(operand_)->place().find_at_hint(parser);
        const Glimpse operand = entry ? entry->cell.glimpse() : Glimpse{};
        return operand.kind == Kind::Object ? builtin_spread(operand.object()) : nullptr;
    }

private:
    // The elements, where sending "*@" would run the built-in on them; otherwise null.
    ArrayData* builtin_spread(Object* operand) {
        ArrayData* elements = runtime.shortcuts ? data_of<Array>(operand) : nullptr;
        if (!elements || stack_exhausted()) return nullptr;
        return is_builtin_splat(message_.find(key_of(operand)).function) ? elements : nullptr;
    }
    ArrayData* builtin_spread(Value& operand) {
        return operand.kind() == Kind::Object ? builtin_spread(operand.object()) : nullptr;
    }

    Node* operand_;
    Message message_;
};

}  // namespace

bool fill_few_cells_into(Cell& cell, Node* literal, Parser& parser, Value& failure) {
    return static_cast<ArrayLiteral*>(literal)->fill_into(cell, parser, failure);
}

void ArgumentList::grow_to(size_t capacity) {
    capacity_ = capacity;
    auto* larger = static_cast<Argument*>(operator new(capacity_ * sizeof(Argument)));
    std::uninitialized_move_n(data_, size_, larger);
    if (data_ != near_) operator delete(data_);
    data_ = larger;
}

Value ArgumentList::take_list() {
    ValueList* values = ValueList::with_room(size_);
    for (Argument& argument : get()) values->add(std::move(argument.value));
    return Value::list(values);
}

void ExpressionList::trace() const {
    trace_node(*traced, ZAV_TRAVERSE_EVALUATE);
}

void ExpressionList::place_last_in_call() const {
    std::vector<Name> read_later;
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (item->is_splat) return;
        if (item->node->shape == Node::Shape::Constant) continue;
        if (item->node->shape != Node::Shape::Local) return;
        auto* read = static_cast<Read<LocalPlace>*>(item->node);
        if (std::ranges::find(read_later, read->place().name()) == read_later.end()) {
            read->place_last_as_argument();
        }
        read_later.push_back(read->place().name());
    }
}

ExpressionList::Reading ExpressionList::place_last_reading_of(Name local) const {
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (item->is_splat || item->label) return Reading::Unsure;
        const Node* node = item->node;
        if (node->shape == Node::Shape::Constant) continue;
        if (node->shape == Node::Shape::FewCells) {
            const Reading inner = static_cast<const ArrayLiteral*>(node)->list().place_last_reading_of(local);
            if (inner == Reading::None) continue;
            return inner;
        }
        if (node->shape != Node::Shape::Local) return Reading::Unsure;
        auto* read = static_cast<Read<LocalPlace>*>(item->node);
        if (read->place().name() != local) continue;
        read->place_last_as_argument();
        return Reading::Placed;
    }
    return Reading::None;
}

Value ExpressionList::missing_item(Parser& parser) {
    return raise(ZavArgumentErrorClass, "Object missing in argument list.", {}, parser);
}

bool ExpressionList::add_spread(Parser& parser, const Item& item, ArgumentList& out, Value& failure) const {
    const size_t later = static_cast<size_t>(items.data() + items.size() - &item - 1);
    Value values = item.node->shape == Node::Shape::Spread
                       ? static_cast<Spread*>(item.node)->spread(parser, out, later)
                       : item.node->evaluate(parser);
    if (values.is_raised()) {
        failure = std::move(values);
        return false;
    }
    out.reserve(out.size() + values.values().size() + later);
    out.add_all(std::move(values));
    return true;
}

ExpressionList::Spreading ExpressionList::spreading(Parser& parser, const Item& item) {
    Spreading spread;
    if (item.node->shape != Node::Shape::Spread) {
        spread.values = item.node->evaluate(parser);
    } else {
        spread.elements = static_cast<Spread*>(item.node)->operand_or_values(parser, spread.values);
    }
    return spread;
}

bool ExpressionList::spreads_leaf(const Item& item) {
    return item.node->shape == Node::Shape::Spread && static_cast<Spread*>(item.node)->spreads_local();
}

ArrayData* ExpressionList::elements_at_hint(Parser& parser, const Item& item) {
    return item.node->shape == Node::Shape::Spread ? static_cast<Spread*>(item.node)->elements_at_hint(parser)
                                                   : nullptr;
}

std::optional<size_t> ExpressionList::count_spread(Parser& parser, const Item& item) {
    ArrayData* elements = elements_at_hint(parser, item);
    if (!elements) return {};
    return elements->cells().size();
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

Node* Compiler::splat(const zav_ast_t& tree) {
    return make<Spread>(required(tree.child2), location_of(tree));
}

Node* Compiler::array_literal(const zav_ast_t& tree) {
    return make<ArrayLiteral>(list(tree.child1), location_of(tree));
}

}  // namespace zav::eval
