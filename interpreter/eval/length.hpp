// `x.count()` and `x.size()` as the evaluator answers them itself, for the call's node and for an operator
// that reads such a call in place, as a loop's condition `i < items.count()` does.
#pragma once

#include "classes/elements.hpp"
#include "interpreter/eval/places.hpp"

namespace zav::eval {

// What an Array answers to "count", or a vector to "size", in the common case: a receiver that is a local
// variable or a variable of self, lying where it did last time, and a container of exactly its class whose
// data lies in its block, measured without a call. Small enough for an operator to keep a copy of its own.
class Length {
public:
    Length(Node* receiver, bool as_count) : receiver_(receiver), as_count_(as_count) {}

    Node* receiver() const { return receiver_; }
    bool as_count() const { return as_count_; }

    // Whether the common case tells the length, which is then in `length`.
    [[gnu::always_inline]] bool measures(Parser& parser, int64_t& length) const {
        const Entry* entry = receiver_->shape == Node::Shape::Local
                                 ? static_cast<Read<LocalPlace>*>(receiver_)->place().find_at_hint(parser)
                             : receiver_->shape == Node::Shape::Field
                                 ? static_cast<Read<InstancePlace>*>(receiver_)->place().find_at_hint(parser)
                                 : nullptr;
        // A box of a number is no container either, so the object need not be asked whether it is one.
        return entry && entry->cell.is_boxed() && !entry->cell.boxed()->dead() &&
               length_without_calls(entry->cell.boxed(), as_count_, length);
    }

private:
    Node* receiver_;
    bool as_count_;  // "count" of an Array rather than "size" of a vector
};

// The Length of a call of the shape Length, whose glimpse tells it in every case.
const Length& length_of_call(const Node* call);

}  // namespace zav::eval
