// Reading elements and attributes.
#include "interpreter/eval/access.hpp"

#include "interpreter/eval/compiler.hpp"

namespace zav::eval {
namespace {

// Reads attributes and elements by the cheapest road that works: a look without effects first, a
// method call otherwise. Attribute evaluates its receiver and hands it to AttributeReader, while
// Index asks its Subscript and falls back to sending `[]`. The two Compiler functions build these
// nodes, choosing the class for an index by the shape of its operands.
class Attribute final : public Node {
public:
    Attribute(Node* receiver, Name name, const Location& at) : receiver_(receiver), reader_(name, at) {
        glimpse_through({receiver});
    }

    Value evaluate(Parser& parser) override {
        Value receiver = receiver_->evaluate(parser);
        if (receiver.is_raised()) return receiver;
        receiver.make_single();
        return reader_.read(parser, receiver);
    }

    // The variable that the built-in accessor reads, or what a script's reader tells at a glance.
    Glimpse glimpse(Parser& parser) override {
        const Glimpse receiver = look(receiver_, parser);
        if (receiver.kind != Kind::Object) return {};
        const Function* function = reader_.message().find(key_of(receiver.object())).function;
        if (!function) return {};
        if (function->builtin == read_attribute) {
            const Entry* entry =
                receiver.object()->variables.find(reinterpret_cast<Name>(function->variant), hint_);
            // A variable without an entry gives an empty glimpse, which leaves the answer to
            // evaluate().
            return entry ? entry->cell.glimpse() : Glimpse{};
        }
        const Function* reader = reader_.glancing(function);
        return reader ? reader->script->routine->glimpse(parser, receiver.object()) : Glimpse{};
    }

private:
    Node* receiver_;
    AttributeReader reader_;
    uint32_t hint_ = 0;
};

}  // namespace

Value AttributeReader::read(Parser& parser, Value& receiver) {
    const Found& method = message_.find(key_of(receiver));
    if (const Function* reader = glancing(method.function)) {
        if (Value answer = reader->script->routine->glance(parser, receiver.object()); !answer.is_nothing())
            return answer;
        // Makes glancing() refuse this routine here from now on. Only one serial is kept, so two
        // such readers that alternate are each glanced at again.
        unglanced_ = reader->script->routine->serial;
    }
    Value result;
    if (const Error error = message_.try_send(receiver, {}, result)) {
        leave_call(error, result, message_.location(), message_.name()->c_str(), parser);
    }
    return result;
}

// Also where an element among leaves does not lie at the hints.
Glimpse Index::glimpse(Parser& parser) {
    return subscript_.find(parser).glimpse();
}

Value Index::evaluate_generally(Parser& parser) {
    if (can_glimpse()) {
        if (Value element = subscript_.find(parser).get(); !element.is_nothing()) return element;
    }
    // The look above had no effect, so evaluating the operands from the start repeats nothing.
    return call_method(parser);
}

Value Index::call_method(Parser& parser) {
    Value receiver = subscript_.receiver->evaluate(parser);
    if (receiver.is_raised()) return receiver;
    receiver.make_single();
    ArgumentList indices;
    if (Value failure; !subscript_.indices.evaluate(parser, indices, failure)) return failure;
    // Tested after the evaluation, so the receiver's effects have already happened when this is
    // raised.
    if (indices.get().empty())
        return raise(ZavArgumentErrorClass, "No argument is given.", message_.location(), parser);
    // A second chance for an index that only a call could give: in `rows[f(x)]` the result is now
    // a plain value, and an integer can pick the element without a send.
    if (Value element = element_for(receiver, indices.get()).get(); !element.is_nothing()) return element;
    return message_.send(parser, receiver, indices.get());
}

// Operands are compiled first, so their shapes are known here: in `a[i][j]`, `a[i]` is already an
// ElementAmongLeaves, which makes the whole an ElementOfElement.
Node* Compiler::index(const zav_ast_t& tree) {
    Subscript subscript(required(tree.child1), list(tree.child2));
    if (subscript.of_leaves()) return make<ElementAmongLeaves>(std::move(subscript), location_of(tree));
    if (subscript.of_element()) return make<ElementOfElement>(std::move(subscript), location_of(tree));
    if (subscript.pairs_leaves())
        return make<MatrixElementAmongLeaves>(std::move(subscript), location_of(tree));
    return make<Index>(std::move(subscript), location_of(tree));
}

Node* Compiler::attribute(const zav_ast_t& tree) {
    return make<Attribute>(required(tree.child1), name_of(tree), location_of(tree));
}

}  // namespace zav::eval
