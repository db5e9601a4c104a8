// Literals. Each evaluation gives a new object, except that a symbol is always the same one.
#include <zav/bigfloat.h>
#include <zav/biginteger.h>
#include <zavkl/str.h>

#include <algorithm>

#include "classes/text/string.hpp"
#include "engine/native/border.hpp"
#include "interpreter/eval/compiler.hpp"

namespace zav::eval {
namespace {

class FromText final : public Node {
public:
    using Maker = Result<Value> (*)(std::string_view);

    FromText(Maker maker, std::string_view text, const Location& at) : maker_(maker), text_(text), at_(at) {}

    Value evaluate(Parser& parser) override { return or_raise(maker_(text_), at_, parser); }

private:
    Maker maker_;
    std::string text_;
    Location at_;
};

// Strings are mutable, so each evaluation makes a new one. The text is kept padded with NULs to a short
// block, which the new String's block then copies whole; a text that fits one, with its NUL and the room
// that an append would leave, goes straight into it.
class StringLiteral final : public Node {
public:
    StringLiteral(std::string_view text, const Location& at)
        : text_(std::max(text.size(), StringData::kShortBlock), '\0'),
          length_(text.size()),
          short_(!text.empty() && text.size() + 2 <= StringData::kShortBlock),
          at_(at) {
        text_.replace(0, text.size(), text);
    }

    Value evaluate(Parser& parser) override {
        if (runtime.shortcuts) [[likely]] {
            return short_ ? new_short_string(text_.data(), length_)
                          : new_string({text_.data(), length_}, text_.size());
        }
        return make_generally(parser);
    }

private:
    // Apart, so that the calls above need no frame.
    [[gnu::noinline]] Value make_generally(Parser& parser) {
        return or_raise(make_string({text_.data(), length_}), at_, parser);
    }

    std::string text_;
    size_t length_;
    bool short_;
    Location at_;
};

// The text is that of a FromText, and so ends with a NUL.
template <auto create>
Result<Value> make_big_number(std::string_view text) {
    zavkl_obj_t* number = nullptr;
    ScratchPool temporary;
    ZAV_TRY(create(&number, text.data(), 0, runtime.parser, ZavObjectsPool, temporary.get()));
    return Value::of(number);
}

class Self final : public Node {
public:
    Self() { glimpse_depth = 1; }

    Value evaluate(Parser& parser) override { return parser.self ? Value::of(parser.self) : Value::nil(); }
    Glimpse glimpse(Parser& parser) override {
        return parser.self ? Glimpse::of(as_object(parser.self)) : Glimpse{};
    }
};

class RootScope final : public Node {
public:
    RootScope() { glimpse_depth = 1; }

    Value evaluate(Parser&) override { return Value::of(ZavMainObject); }
    Glimpse glimpse(Parser&) override { return Glimpse::of(as_object(ZavMainObject)); }
};

// A result that C code has put into a tree.
class GivenObject final : public Node {
public:
    GivenObject(void* object, bool raises) : object_(static_cast<zavkl_obj_t*>(object)), raises_(raises) {}

    Value evaluate(Parser&) override {
        Value value = object_.value().share();
        value.make_single();
        return raises_ ? Value::raised(std::move(value)) : std::move(value);
    }

private:
    Borrowed object_;
    bool raises_;
};

class GivenError final : public Node {
public:
    GivenError(void* chain, const Location& at) : chain_(static_cast<zavkl_error_t*>(chain)), at_(at) {}

    Value evaluate(Parser& parser) override {
        return chain_ ? raise(std::exchange(chain_, nullptr), at_, parser.func_name) : Value::nil();
    }

private:
    zavkl_error_t* chain_;
    Location at_;
};

}  // namespace

Value Constant::instantiate_it(Parser& parser) const {
    return or_raise(value_.kind == Kind::Integer ? zav::make<Integer>(value_.integer())
                    : value_.kind == Kind::Float ? zav::make<Float>(value_.real())
                                                 : fresh(value_.kind),
                    at_, parser);
}

Node* Compiler::literal(const zav_ast_t& tree) {
    const Location at = location_of(tree);
    switch (tree.type) {
        case AST_TYPE_NIL: return make<Constant>(Glimpse{Kind::Nil}, at);
        case AST_TYPE_TRUE: return make<Constant>(Glimpse{Kind::True}, at);
        case AST_TYPE_FALSE: return make<Constant>(Glimpse{Kind::False}, at);
        case AST_TYPE_SELF: return make<Self>();
        case AST_TYPE_ROOT_SCOPE: return make<RootScope>();
        case AST_TYPE_STRING: return make<StringLiteral>(symbol_of(tree).name, at);
        case AST_TYPE_SYMBOL: return make<FromText>(make_symbol, symbol_of(tree).name, at);
    }

    const char* text = symbol_of(tree).name;
    if (tree.type == AST_TYPE_FLOAT) {
        double real = 0;
        if (!Error(zavkl_str_to_double(text, &real)).clear()) return make<Constant>(Glimpse::of(real), at);
        return make<FromText>(make_big_number<zav_bigfloatc_instance_create_str>, text, at);
    }
    int64_t integer = 0;
    if (!Error(zavkl_str_to_int64(text, &integer)).clear()) return make<Constant>(Glimpse::of(integer), at);
    while (*text == '0') ++text;  // or the digits would be read as octal
    return make<FromText>(make_big_number<zav_bigintc_instance_create_str>, text, at);
}

Node* Compiler::given_result(const zav_ast_t& tree) {
    if (tree.type == AST_TYPE_ERROR) return make<GivenError>(tree.value, location_of(tree));
    return make<GivenObject>(tree.value, tree.type == AST_TYPE_EXCEPTION);
}

}  // namespace zav::eval
