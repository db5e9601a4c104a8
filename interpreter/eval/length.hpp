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
    Length(Node* receiver, bool as_count)
        : receiver_(receiver), measured_(receiver->shape), as_count_(as_count) {}
    Length() = default;  // measures nothing until a copy is put in its place

    Node* receiver() const { return receiver_; }
    bool as_count() const { return as_count_; }

    // A call whose receiver showed some other object, as the receiver of a class's own "size" does, is not
    // measured, and so costs next to nothing before its own road, until it finds a container again. The
    // common case reads the receiver's shape first anyway, so a copy of it, which is Other while the call
    // stops, tells both at once.
    void stop_measuring(bool stop) {
        stopped_ = stop;
        measured_ = stop ? Node::Shape::Other : receiver_->shape;
    }
    bool stopped() const { return stopped_; }

    // Whether the common case tells the length, which is then in `length`.
    [[gnu::always_inline]] bool measures(Parser& parser, int64_t& length) const {
        const Entry* entry = measured_ == Node::Shape::Local
                                 ? static_cast<Read<LocalPlace>*>(receiver_)->place().find_at_hint(parser)
                             : measured_ == Node::Shape::Field
                                 ? static_cast<Read<InstancePlace>*>(receiver_)->place().find_at_hint(parser)
                                 : nullptr;
        // A box of a number is no container either, so the object need not be asked whether it is one.
        return entry && entry->cell.is_boxed() && !entry->cell.boxed()->dead() &&
               length_without_calls(entry->cell.boxed(), as_count_, length);
    }

private:
    Node* receiver_ = nullptr;
    Node::Shape measured_ = Node::Shape::Other;  // the receiver's shape, or Other where it is not measured
    bool as_count_ = false;                      // "count" of an Array rather than "size" of a vector
    bool stopped_ = false;                       // see stop_measuring
};

// The Length of a call of the shape Length, whose glimpse tells it in every case, for an operator beside the
// call to keep as its own `copy`: the call stops measuring that copy along with its own.
void copy_length_of_call(Node* call, Length& copy);

}  // namespace zav::eval
