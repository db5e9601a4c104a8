// Reading elements and attributes.
#include "interpreter/eval/access.hpp"

#include "interpreter/eval/compiler.hpp"

namespace zav::eval {
namespace {

class Attribute final : public Node {
public:
    Attribute(Node* receiver, Name name, const Location& at)
        : receiver_(receiver), reader_(reader_name(name), at) {
        glimpse_through({receiver});
    }

    // Unlike any other call, this one adds no backtrace line to an exception that the method raises.
    Value evaluate(Parser& parser) override {
        Value receiver = receiver_->evaluate(parser);
        if (receiver.is_raised()) return receiver;
        receiver.make_single();
        Value result;
        if (const Error error = reader_.try_send(receiver, {}, result)) {
            leave_call(error, result, reader_.location(), reader_.name()->c_str(), parser);
        }
        return result;
    }

    Glimpse glimpse(Parser& parser) override {
        const Glimpse receiver = look(receiver_, parser);
        if (receiver.kind != Kind::Object) return {};
        const Entry* entry = accessed_variable(receiver.object(), reader_, read_attribute, hint_);
        return entry ? entry->cell.glimpse() : Glimpse{};
    }

private:
    Node* receiver_;
    Message reader_;
    uint32_t hint_ = 0;
};

}  // namespace

// Also where an element among leaves does not lie at the hints.
Glimpse Index::glimpse(Parser& parser) {
    return subscript_.find(parser).glimpse();
}

Value Index::evaluate_generally(Parser& parser) {
    if (can_glimpse()) {
        if (Value element = subscript_.find(parser).get(); !element.is_nothing()) return element;
    }
    return call_method(parser);
}

Value Index::call_method(Parser& parser) {
    Value receiver = subscript_.receiver->evaluate(parser);
    if (receiver.is_raised()) return receiver;
    receiver.make_single();
    ArgumentList indices;
    if (Value failure; !subscript_.indices.evaluate(parser, indices, failure)) return failure;
    if (indices.get().empty())
        return raise(ZavArgumentErrorClass, "No argument is given.", message_.location(), parser);
    if (Value element = element_for(receiver, indices.get()).get(); !element.is_nothing()) return element;
    return message_.send(parser, receiver, indices.get());
}

Node* Compiler::index(const zav_ast_t& tree) {
    Subscript subscript(required(tree.child1), list(tree.child2));
    if (subscript.of_leaves()) return make<ElementAmongLeaves>(std::move(subscript), location_of(tree));
    return make<Index>(std::move(subscript), location_of(tree));
}

Node* Compiler::attribute(const zav_ast_t& tree) {
    return make<Attribute>(required(tree.child1), name_of(tree), location_of(tree));
}

}  // namespace zav::eval
