// Lists of expressions: arguments, indices, array items and the values of a multiple assignment.
#pragma once

#include <zav/ast.h>

#include <optional>

#include "classes/collections/array.hpp"
#include "interpreter/eval/places.hpp"

namespace zav::eval {

// The arguments of one call. The usual few stay on the stack.
class ArgumentList {
public:
    ArgumentList() {}
    ArgumentList(const ArgumentList&) = delete;
    ~ArgumentList() {
        std::destroy_n(data_, size_);
        if (data_ != near_) operator delete(data_);
    }

    void add(Value&& value, Name name = nullptr) {
        if (size_ == capacity_) [[unlikely]] {
            grow();
        }
        value.make_single();
        new (&data_[size_++]) Argument{std::move(value), name};
    }

    // Each value of a list, or the one value, or none.
    void add_all(Value&& values) {
        for (Value& value : values.values()) add(std::move(value));
    }

    // Room for `capacity` arguments in all, so that adding them grows the list once at most.
    void reserve(size_t capacity) {
        if (capacity > capacity_) [[unlikely]] {
            grow_to(capacity);
        }
    }

    size_t size() const { return size_; }
    Arguments get() { return {data_, size_}; }

    // The values without their labels, as a list (Value::list); this list keeps nothing.
    Value take_list();

private:
    static constexpr size_t kNear = 6;

    void grow() { grow_to(2 * capacity_); }
    void grow_to(size_t capacity);

    Argument* data_ = near_;
    size_t size_ = 0;
    size_t capacity_ = kNear;
    union {
        Argument near_[kNear];
    };
};

// The object of a local variable that lies where its node found it last time, boxed in place if it was not
// yet; null when the node has to be evaluated after all.
[[gnu::always_inline]] inline Object* shared_local(Node* local, Parser& parser) {
    Entry* entry = static_cast<Read<LocalPlace>*>(local)->place().find_at_hint(parser);
    return entry ? entry->cell.object() : nullptr;
}

// Gives the formal of a script function that a direct call binds, or an item of an Array literal, what a
// local variable passes: its object, boxed in place if it was not yet, as for shared_local(), or its number
// as it stands where this is the last to read it (Read::passes_for_last_time). False when the node has to be
// evaluated after all.
[[gnu::always_inline]] inline bool pass_local(Cell& formal, Node* local, Parser& parser) {
    const auto* read = static_cast<Read<LocalPlace>*>(local);
    Entry* entry = read->place().find_at_hint(parser);
    if (!entry) return false;
    if (!entry->cell.is_boxed() && read->passes_for_last_time(*entry, parser)) {
        const Glimpse number = entry->cell.glimpse();
        if (number.kind == Kind::None) return false;
        formal = Cell::of_number(number);
        return true;
    }
    Object* shared = entry->cell.object();
    if (!shared) return false;
    formal = Cell::hold(shared);
    return true;
}

// The general end of evaluate_into().
[[gnu::always_inline]] inline bool evaluate_as_item(Cell& cell, Node* node, Parser& parser, Value& failure) {
    Value value = node->evaluate(parser);
    if (value.is_raised() || value.is_nothing()) [[unlikely]] {
        failure = std::move(value);
        return false;
    }
    cell = Cell::take(std::move(value));
    return true;
}

// For a node of the shape FewCells, an Array literal of a few plain items: the same as evaluate_into().
bool fill_few_cells_into(Cell& cell, Node* literal, Parser& parser, Value& failure);

// Evaluates a value straight into a cell that nobody has seen yet, as DirectCall::bind() binds an argument
// in a loop of its own, which the compiler keeps tighter: a new number that can be glimpsed goes in
// unboxed, a local variable is shared by holding its object, boxed in place if need be, and a small Array
// literal is held as it is made, without a pin on the way. An item of an Array literal that reads a local
// for the last time takes its number as it stands (pass_local). False when the node raised or gave
// nothing; `failure` is then what it gave.
template <bool kItem = false>
[[gnu::always_inline]] inline bool evaluate_into(Cell& cell, Node* node, Parser& parser, Value& failure) {
    if (node->shape == Node::Shape::Constant && runtime.shortcuts) {
        // What evaluating it gives, a number, nil, true or false unboxed, without a call.
        cell = Cell::of_number(static_cast<Constant*>(node)->glimpse(parser));
        return true;
    }
    if (node->makes_numbers && node->glimpse_depth > 0 && runtime.shortcuts) {
        if (const Glimpse number = node->glimpse(parser); number.is_number()) {
            cell = Cell::of_number(number);
            return true;
        }
    }
    if (node->shape == Node::Shape::Local && runtime.shortcuts) {
        if constexpr (kItem) {
            if (pass_local(cell, node, parser)) return true;
        } else if (Object* shared = shared_local(node, parser)) {
            cell = Cell::hold(shared);
            return true;
        }
    }
    if (node->shape == Node::Shape::FewCells && runtime.shortcuts) {
        return fill_few_cells_into(cell, node, parser, failure);
    }
    return evaluate_as_item(cell, node, parser, failure);
}

// Ends the hold of a cell that evaluate_into() filled, without the deletion test: the value is a temporary
// again, as if it had never left the evaluator.
inline Value take_back(Cell& cell) {
    Value value = cell.get();
    if (Object* object = std::exchange(cell, Cell()).object()) --object->uses;
    return value;
}

class ExpressionList {
public:
    struct Item {
        Node* node;
        Name label;
        bool is_splat;
    };

    std::vector<Item> items;
    const zav_ast_t* traced = nullptr;  // set only while the parser is being debugged

    // Evaluates the items from left to right. False when one raised; `failure` is then the exception.
    bool evaluate(Parser& parser, ArgumentList& out, Value& failure) const {
        if (traced) [[unlikely]] {
            trace();
        }
        for (const Item& item : items) {
            if (item.is_splat) [[unlikely]] {
                if (!add_spread(parser, item, out, failure)) return false;
                continue;
            }
            Value value = item.node->evaluate(parser);
            if (value.is_raised() || value.is_nothing()) [[unlikely]] {
                failure = value.is_raised() ? std::move(value) : missing_item(parser);
                return false;
            }
            out.add(std::move(value), item.label);
        }
        return true;
    }

    // The item's node, if the list has exactly `count` items and the one at `index` has no label or splat.
    Node* plain_item(size_t index, size_t count) const {
        return items.size() == count && !items[index].label && !items[index].is_splat ? items[index].node
                                                                                      : nullptr;
    }

    // The exception for an item that yields nothing.
    static Value missing_item(Parser& parser);

    // For a call that ends its function: the trailing arguments that are local variables, each read by no
    // argument after it, are the function's last readings of them (Read::place_last_as_argument).
    void place_last_in_call() const;

    // For a list of items that the replacement of `local` follows (Node::place_before_replacing): the
    // reading of it that the items take last is its last, if nothing but literals, locals and Array
    // literals of them follow it. Tells whether the items read it at all.
    enum class Reading : uint8_t { None, Placed, Unsure };
    Reading place_last_reading_of(Name local) const;

    // Adds the values of a splat item, which is one of these. False when it raised; `failure` is then the
    // exception.
    bool add_spread(Parser& parser, const Item& item, ArgumentList& out, Value& failure) const;

    // Gives each value of a splat item, which is one of these, to `add` as a cell that holds it. False when
    // it raised; `failure` is then the exception.
    template <typename Add>
    bool spread_into(Parser& parser, const Item& item, Add add, Value& failure) const {
        Spreading spread{.elements = elements_at_hint(parser, item)};
        if (!spread.elements) spread = spreading(parser, item);
        if (spread.values.is_raised()) [[unlikely]] {
            failure = std::move(spread.values);
            return false;
        }
        if (spread.elements) {
            // Nothing here runs a script, so the cells stay as they are. Each element is shared, boxed in
            // place, and a position that holds nothing gives nil, as the built-in "*@" gives them.
            for (Cell& element : spread.elements->cells()) {
                Object* shared = element.object();
                add(Cell::hold(shared ? shared : as_object(ZavNilObject)));
            }
            return true;
        }
        for (Value& value : spread.values.values()) {
            value.make_single();
            add(Cell::take(std::move(value)));
        }
        return true;
    }

    // Whether a splat item spreads a local variable; and how many values it would add now, if that can be
    // told without any effect: the variable lies at its hint and holds an Array that spreads itself.
    static bool spreads_leaf(const Item& item);
    static std::optional<size_t> count_spread(Parser& parser, const Item& item);
    // The elements that a splat item of a local Array spreads, read without evaluating it, where that
    // can be told without any effect; null otherwise.
    static ArrayData* elements_at_hint(Parser& parser, const Item& item);

private:
    // The values of a splat item, or the Array whose elements they are, if it spreads itself as the built-in
    // "*@" does; its elements are then given too.
    struct Spreading {
        Value values;
        ArrayData* elements = nullptr;
    };
    static Spreading spreading(Parser& parser, const Item& item);

    void trace() const;
};

}  // namespace zav::eval
