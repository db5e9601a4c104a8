// Lists of expressions: arguments, indices, array items and the values of a multiple assignment.
#pragma once

#include <zav/ast.h>

#include "interpreter/eval/node.hpp"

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

    Arguments get() { return {data_, size_}; }

    // The values without their labels; the list keeps nothing.
    std::vector<Value> take_values();

private:
    static constexpr size_t kNear = 4;

    void grow();

    Argument* data_ = near_;
    size_t size_ = 0;
    size_t capacity_ = kNear;
    union {
        Argument near_[kNear];
    };
};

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
            Value value = item.node->evaluate(parser);
            if (value.is_raised() || value.is_nothing() || item.is_splat) [[unlikely]] {
                if (!add_unusual(parser, item, std::move(value), out, failure)) return false;
            } else {
                out.add(std::move(value), item.label);
            }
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

private:
    void trace() const;
    static bool add_unusual(Parser& parser, const Item& item, Value value, ArgumentList& out, Value& failure);
};

}  // namespace zav::eval
