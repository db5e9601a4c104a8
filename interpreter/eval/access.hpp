// Elements and attributes, as reading and assigning them have them in common.
#pragma once

#include <algorithm>

#include "classes/elements.hpp"
#include "interpreter/eval/lists.hpp"
#include "interpreter/eval/places.hpp"

namespace zav::eval {

// `receiver[indices]`
class Subscript {
public:
    Subscript(Node* receiver_node, ExpressionList index_list)
        : receiver(receiver_node),
          indices(std::move(index_list)),
          column_(indices.plain_item(1, 2)),
          row_(column_ ? indices.plain_item(0, 2) : indices.plain_item(0, 1)) {}

    // The nodes that find() looks at; a null among them means that it cannot be used.
    std::array<const Node*, 3> glimpsed_nodes() const { return {receiver, row_, column_ ? column_ : row_}; }

    // The element, if it lies in a built-in container and can be found without any effect.
    // For writing, nobody may be watching the container.
    // A container that is itself an element among leaves or a variable of self, as in `b[k][j]` or
    // `@cells[i]`, is read in place rather than through a call of its node.
    template <bool kForWriting = false>
    [[gnu::always_inline]] Element find(Parser& parser) const;

    // Whether the container is an element among leaves and has one index, as in `rows[i][j]`.
    bool of_element() const { return receiver->shape == Node::Shape::Element && row_ && !column_; }

    Node* row() const { return row_; }

    // Whether the container and its one index are local variables or literals.
    bool of_leaves() const { return is_leaf(receiver) && row_ && !column_ && is_leaf(row_); }

    // find() for a subscript of leaves, with nothing to call. It gives up where a variable does not lie where
    // it did last time, and where the dead elements of an Array would have to be dropped first.
    template <bool kForWriting = false>
    [[gnu::always_inline]] Element find_among_leaves(Parser& parser) const {
        const Glimpse container = look_at_leaf(receiver, parser);
        if (container.kind != Kind::Object || (kForWriting && container.object()->extras)) return {};
        const Glimpse row = look_at_leaf(row_, parser);
        return row.kind == Kind::Integer ? element_at<true>(container.object(), row.integer()) : Element{};
    }

    // Whether the container and its two indices are local variables or literals.
    bool pairs_leaves() const { return is_leaf(receiver) && column_ && is_leaf(row_) && is_leaf(column_); }

    // find_among_leaves() for such a subscript of a matrix.
    [[gnu::always_inline]] Element find_pair_among_leaves(Parser& parser) const {
        const Glimpse container = look_at_leaf(receiver, parser);
        if (container.kind != Kind::Object) return {};
        const Glimpse row = look_at_leaf(row_, parser);
        const Glimpse column = look_at_leaf(column_, parser);
        return row.kind == Kind::Integer && column.kind == Kind::Integer
                   ? element_at<true>(container.object(), row.integer(), column.integer())
                   : Element{};
    }

    Node* receiver;
    ExpressionList indices;

private:
    Node* column_;
    Node* row_;
};

// `receiver[indices]`.
class Index : public Node {
public:
    Index(Subscript subscript, const Location& at)
        : subscript_(std::move(subscript)), message_(intern("[]"), at) {
        shape = Shape::Index;
        const auto [receiver, row, column] = subscript_.glimpsed_nodes();
        glimpse_through({receiver, row, column});
    }

    Value evaluate(Parser& parser) override { return evaluate_generally(parser); }
    Glimpse glimpse(Parser& parser) override;

    // The element that evaluate() finds first, without any effect, where the node can be glimpsed.
    [[gnu::always_inline]] Element find_quietly(Parser& parser) const { return subscript_.find(parser); }

protected:
    [[gnu::noinline]] Value evaluate_generally(Parser& parser);

    Subscript subscript_;

private:
    [[gnu::noinline]] Value call_method(Parser& parser);

    Message message_;
};

// `array[index]` among local variables and literals, the node of the shape Element. It is read without a
// call, and its parents read it in place, through element_among_leaves() and look_at_operand().
class ElementAmongLeaves final : public Index {
public:
    ElementAmongLeaves(Subscript subscript, const Location& at) : Index(std::move(subscript), at) {
        shape = Shape::Element;
    }

    // Gives up where a variable does not lie where it did last time.
    [[gnu::always_inline]] Element find(Parser& parser) const { return subscript_.find_among_leaves(parser); }

    Value evaluate(Parser& parser) override {
        if (runtime.shortcuts) {
            if (Value element = find(parser).get(); !element.is_nothing()) return element;
        }
        return evaluate_generally(parser);
    }

    Glimpse glimpse(Parser& parser) override {
        if (const Glimpse element = find(parser).glimpse(); element.kind != Kind::None) return element;
        return Index::glimpse(parser);
    }
};

// `matrix[row, column]` among local variables and literals, as the loops over a matrix read it: glimpsed
// without a call where the variables lie at their hints.
class MatrixElementAmongLeaves final : public Index {
public:
    using Index::Index;

    Glimpse glimpse(Parser& parser) override {
        if (const Glimpse element = subscript_.find_pair_among_leaves(parser).glimpse();
            element.kind != Kind::None)
            return element;
        return Index::glimpse(parser);
    }
};

// `rows[i][j]` or `rows[i][j - 1]`, an element of an element among leaves at one index, as the loops over a
// list of rows read it: glimpsed without a call of the container's node, and with none to drop dead elements
// or to find data outside the block, which would have the common road save registers for them. Where that
// cannot tell, the general glimpse looks again.
class ElementOfElement final : public Index {
public:
    using Index::Index;

    Glimpse glimpse(Parser& parser) override;
};

// For a node of the shape Element: the element, where its container and index lie at their hints.
[[gnu::always_inline]] inline Element element_among_leaves(Node* index, Parser& parser) {
    return static_cast<ElementAmongLeaves*>(index)->find(parser);
}

// look() for an operand, which also reads an element among leaves in place. Where that element cannot be
// had so, as for a variable of the scope that a closure was made in, it is looked for the general way.
[[gnu::always_inline]] inline Glimpse look_at_operand(Node* node, Parser& parser) {
    if (node->shape == Node::Shape::Element) {
        auto* index = static_cast<ElementAmongLeaves*>(node);
        if (const Glimpse element = index->find(parser).glimpse(); element.kind != Kind::None) return element;
        return index->Index::glimpse(parser);
    }
    return look(node, parser);
}

// look() for a container, which also reads a variable of self and an element among leaves in place. A local
// variable, the usual container, is asked about first.
[[gnu::always_inline]] inline Glimpse look_at_container(Node* node, Parser& parser) {
    if (node->shape == Node::Shape::Local) return static_cast<Read<LocalPlace>*>(node)->glimpse(parser);
    if (node->shape == Node::Shape::Field) return static_cast<Read<InstancePlace>*>(node)->glimpse(parser);
    if (node->shape == Node::Shape::Element) {
        auto* index = static_cast<ElementAmongLeaves*>(node);
        if (const Glimpse element = index->find(parser).glimpse(); element.kind != Kind::None) return element;
        return index->Index::glimpse(parser);
    }
    return node->glimpse(parser);
}

inline Glimpse ElementOfElement::glimpse(Parser& parser) {
    const Glimpse row = look(subscript_.row(), parser);
    const Glimpse container = element_among_leaves(subscript_.receiver, parser).glimpse();
    if (row.kind == Kind::Integer && container.kind == Kind::Object) {
        if (const Glimpse element = element_at<true>(container.object(), row.integer()).glimpse();
            element.kind != Kind::None)
            return element;
    }
    return Index::glimpse(parser);
}

template <bool kForWriting>
[[gnu::always_inline]] inline Element Subscript::find(Parser& parser) const {
    // A single index is glimpsed before the container: its glimpse is mostly a call, as for `d[row + c]`, and
    // the container's mostly none, whose object then need not be kept across that call.
    if (!column_) {
        const Glimpse row = look(row_, parser);
        if (row.kind != Kind::Integer) return {};
        const Glimpse container = look_at_container(receiver, parser);
        if (container.kind != Kind::Object || (kForWriting && container.object()->extras)) return {};
        return element_at(container.object(), row.integer());
    }
    const Glimpse container = look_at_container(receiver, parser);
    if (container.kind != Kind::Object || (kForWriting && container.object()->extras)) return {};
    const Glimpse row = look(row_, parser);
    if (row.kind != Kind::Integer) return {};
    const Glimpse column = look(column_, parser);
    return column.kind == Kind::Integer ? element_at(container.object(), row.integer(), column.integer())
                                        : Element{};
}

// The element that evaluated indices pick in a built-in container, under the same conditions as
// Subscript::find(): for an index that only a call could give, or a container that is no variable's.
template <bool kForWriting = false>
Element element_for(Value& container, Arguments indices) {
    if (!runtime.shortcuts || container.kind() != Kind::Object) return {};
    if ((kForWriting && container.object()->extras) || indices.empty() || indices.size() > 2) return {};
    if (std::ranges::any_of(indices, &Argument::name)) return {};
    const Glimpse row = indices[0].value.glimpse();
    if (row.kind != Kind::Integer) return {};
    if (indices.size() == 1) return element_at(container.object(), row.integer());
    const Glimpse column = indices[1].value.glimpse();
    return column.kind == Kind::Integer ? element_at(container.object(), row.integer(), column.integer())
                                        : Element{};
}

// The reader of an attribute at one place. A script's reader without formals may tell the value at a
// glance, as the general call would first try; one that once could not tell is called from then on.
class AttributeReader {
public:
    AttributeReader(Name name, const Location& at) : message_(reader_name(name), at) {}

    Message& message() { return message_; }

    // The value or the exception. Unlike any other call, this one adds no backtrace line to an exception
    // that the method raises.
    Value read(Parser& parser, Value& receiver);

    // The reader, if it may be glanced at; null where the call has to be made. Without formals, the glance
    // leaves the glimpses of another's arguments as they are.
    const Function* glancing(const Function* function) const {
        if (!function || !function->script || !runtime.shortcuts || stack_exhausted()) return nullptr;
        const Routine& routine = *function->script->routine;
        return may_glance(*function) && routine.formals.empty() && routine.serial != unglanced_ ? function
                                                                                                : nullptr;
    }

private:
    Message message_;
    uint64_t unglanced_ = 0;  // the serial of the last reader whose glance could not tell
};

// The variable behind an attribute, if the message resolves to that built-in accessor for this receiver.
inline Entry* accessed_variable(Object* receiver, Message& message, Builtin accessor, uint32_t& hint) {
    const Function* function = message.find(key_of(receiver)).function;
    if (!function || function->builtin != accessor) return nullptr;
    return receiver->variables.find(reinterpret_cast<Name>(function->variant), hint);
}

}  // namespace zav::eval
