// The scanner and the grammar: the trees they build, what they refuse, and copying and drawing trees.
#include <zav/ast.h>
#include <zav/config.h>
#include <zav/parser.h>

#include <sstream>

#include "tests/support/interpreter.hpp"

namespace zav::test {
namespace {

using testing::EndsWith;
using testing::StartsWith;

// Declared ahead because the three functions call each other: a value may hold whole subtrees.
std::string written(const zav_ast_t* node);

// Joins the parts with spaces inside braces, a missing part as "-". The opening brace is added
// with the first part, so the list must not be empty.
std::string written(std::initializer_list<const zav_ast_t*> parts) {
    std::string text;
    for (const zav_ast_t* part : parts) text += (text.empty() ? "{" : " ") + written(part);
    return text + "}";
}

// What the value pointer refers to depends on the type of the node: a subtree, a body, a rescue
// clause or, for all other types, a symbol. A type that stores anything else needs a case of its
// own, or its value would be read as a symbol.
std::string written_value(const zav_ast_t& node) {
    switch (node.type) {
        case AST_TYPE_IF:
        case AST_TYPE_COND:
        case AST_TYPE_CLASS:
        case AST_TYPE_PACKAGE: return written({static_cast<zav_ast_t*>(node.value)});
        case AST_TYPE_BODY: {
            const auto& body = *static_cast<zav_ast_bodystmt_t*>(node.value);
            return written({body.statements, body.rescue, body.else_part, body.ensure_part});
        }
        case AST_TYPE_RESCUE: {
            const auto& clause = *static_cast<zav_ast_rescue_t*>(node.value);
            return written({clause.classes, clause.variable, clause.body});
        }
        default: {
            const auto& symbol = *static_cast<zav_ast_symbol_t*>(node.value);
            return std::string(":") + symbol.name + (symbol.flags ? "!" : "");
        }
    }
}

// Type, value, first column and children, as in "+@3(I:1@1 I:2@5)". A "!" is the create flag.
std::string written(const zav_ast_t* node) {
    if (!node) return "-";
    // Types below 127 are characters and stand for themselves, such as L for 76. Higher ones are
    // written as numbers, such as 1201.
    std::string text = node->type < 127 ? std::string(1, node->type) : std::to_string(node->type);
    if (node->value) text += written_value(*node);
    if (node->line) text += "@" + std::to_string(node->first_column);
    // The links back to the parent do not appear in the text, so they are checked on the way, for
    // copies as well.
    for (const zav_ast_t* child : {node->child1, node->child2}) EXPECT_TRUE(!child || child->parent == node);
    if (node->child1 || node->child2) text += "(" + written(node->child1) + " " + written(node->child2) + ")";
    return text;
}

// Copies the tree into the given pool and returns the new root. The parser may be null.
zav_ast_t* copy_of(zav_ast_t* root, zav_parser_t* parser, apr_pool_t* pool) {
    return zav_ast_traverse(root, nullptr, ZAV_TRAVERSE_COPY, parser, pool);
}

// Returns what follows "Error: " in the first report, or an empty string if the source was
// accepted. Later errors, which may just follow from the first, are ignored.
std::string first_error(std::string_view source) {
    std::istringstream output(parse(source));
    for (std::string line; std::getline(output, line);) {
        if (line.starts_with("Error: ")) return line.substr(7);
    }
    return "";
}

// The tree is drawn on the standard error stream, so the drawing has to be captured there.
std::string drawn(const zav_ast_t* root) {
    testing::internal::CaptureStderr();
    zav_ast_print_ascii_tree(root);
    return testing::internal::GetCapturedStderr();
}

using Syntax = InterpreterTest;

TEST_F(Syntax, BuildsTreesWhoseCopiesOutliveThem) {
    // An operator has the column of its sign, not of its left side: in "x = 2 + 3" the sum is at 7
    // and its operands are at 5 and 9. Conditions and bodies hang on the value of their node and
    // so stand in braces, while children stand in parentheses.
    const std::pair<const char*, const char*> cases[] = {
        {"x = 2 + 3", "=@3(V:x!@1 +@7(I:2@5 I:3@9))"},
        {"$x += .5", "1020@4(V:x@1 D:.5@7)"},
        {"::x = *'s'", "=@5(2200:x@3(2300@3 -) 1900(- 1304:s@10))"},
        {"x.y = 1, \"s\"", "=@5(2100:y(R@1(V:x@1 -) -) A(A(- I:1@7) S:s@12))"},
        {"self[] = -nil.y", "=@8(1502(1301@1 -) 1000@10(- 2101:y@14(1300@11 -)))"},
        {"(f)(1, k: 2)", "C@1(R@2(V:f@2 -) A(A(- I:1@5) 1402:k(- I:2@11)))"},
        {"1.m()[2]", "1501@1(2600:m@3(I:1@1 -) A(- I:2@7))"},
        {"return 1 ? 2 : 3 if not 4", "1201@18(1700(2803{I:1@8}@10(I:2@12 I:3@16) -) 2800@21(- I:4@25))"},
        {"{ |a, b = 1, k:, *r|: }", "2700(J(J(J(J(- 1400:a) 1400:b(- I:1@11)) 1400:k) 1403:r) -)"},
        {"{ 1 => 2 }", "1300"},
        {"if 1 then 2 elif 3; 4 else\n5 end",
         "1200{I:1@4}@1(L(- I:2@11) 1200{I:3@18}(L(- I:4@21) L(- I:5@1)))"},
        {"while 1\nbreak end", "W@1(I:1@7 L(- 1701@1))"},
        {"class ::A < nil; end", "K{B{- - - -}}@1(2500:A@7(2300 -) Z(1300@13 -))"},
        {"method m(); super() end", "M:m@1(- B{L(- 1800@13) - - -})"},
        {"begin rescue (1, 2) => e\n3 rescue\nelse\n4 ensure\n5 end",
         "B{- 1100{A(A(- I:1@15) I:2@18) V:e!@24 L(- I:3@1)}(1100{- - -} -) L(- I:4@1) L(- I:5@1)}"},
    };
    const Pool pool = new_pool();
    for (const auto& [source_text, statement] : cases) {
        // Clang before 16 does not let a lambda capture a structured binding.
        const char* const source = source_text;
        // Each source is a single statement, so its list has no left child.
        const std::string expected = std::string("L(- ") + statement + ")";
        zav_ast_t* copy = nullptr;
        const auto inspect = [&](zav_ast_t* root, zav_parser_t* parser) {
            EXPECT_EQ(written(root), expected) << source;
            // The copy is made while the parser is alive but written out after parse() has
            // returned, so a node still shared with the parsed tree would show up there. If
            // inspect were not called, copy would stay null and be written as "-".
            copy = copy_of(root, parser, pool.get());
        };
        EXPECT_EQ(parse(source, inspect), "") << source;
        EXPECT_EQ(written(copy), expected) << source;
    }
}

TEST_F(Syntax, SaysWhatWasExpected) {
    // The message names the token at which the parser gave up, and in some cases also what could
    // have stood there. Among other things, the cases settle that a line cannot end in a
    // semicolon, that comparisons cannot be chained, and that a list of arguments cannot end in a
    // comma.
    const std::pair<const char*, const char*> cases[] = {
        {"a;\n", "tEOL"},
        {"a;;b\n", "';'"},
        {"a % % b\n", "'%'"},
        {"while x do\n", "keyword_do, expecting tEOL"},
        {"if x then a else b end\n", "tIDENTIFIER, expecting tEOL"},
        {"1 == 2 != 3\n", "tCMP_NEQ"},
        {"a.b.c\n", "'.', expecting tEOL or ';'"},
        {"a::b\n", "tLABEL, expecting tEOL or ';'"},
        {"f(1,)\n", "')'"},
        {"f(1\n)\n", "')', expecting ','"},
        {"[,]\n", "',', expecting ']'"},
        {"{ a }\n", "'}', expecting tASSOC"},
        {"super\n", "tEOL, expecting '('"},
        {"return *a\n", "tEOL, expecting ','"},
        {"a = not b\n", "keyword_not"},
        {"begin rescue Error\n", "tCONSTANT, expecting tEOL"},
        {"begin\n", "end of file, expecting keyword_end"},
    };
    for (const auto& [source, unexpected] : cases) {
        EXPECT_EQ(first_error(source), std::string("syntax error, unexpected ") + unexpected) << source;
    }
}

TEST_F(Syntax, RefusesBadNamesAndCharacters) {
    // The sources are strings with a length because some contain a NUL. The last two cases put the
    // limit of nesting between 9000 and 10000 parentheses; the empty message means that no error
    // is expected, with "\r\n" as the end of the line.
    const std::pair<std::string, const char*> cases[] = {
        {"class foo\n", "class/package name must be constant."},
        {"method f(X)\n", "Formal argument cannot be a constant"},
        {"method f(@x)\n", "Formal argument cannot be an instance variable"},
        {"method f(*$g)\n", "Formal argument cannot be a global variable"},
        {"{ |#c|: }\n", "Formal argument cannot be a class variable"},
        {"$ 1\n", "Invalid character(s) '$' in expression."},
        {std::string("1 \0 2\n", 6), "Invalid character(s) '\\x00' in expression."},
        {std::string("\"a\0b\"\n", 6), "Invalid character(s) '\\x00' in string."},
        {"\"a\rb\"\n", "Invalid character(s) '\r' in string."},
        {"\"\\xg\"\n", "Invalid escape sequence in string."},
        {"'a%b'\n", "Invalid character(s) '%' in symbol."},
        {"'a\n", "Invalid character(s) '\\n' in symbol."},
        {"a.B\n", "Invalid character 'B' in METHODMODE."},
        {"a.\nb\n", "Invalid character '\\n' in METHODMODE."},
        {"func = f()\n", "Invalid character '=' in DEFMODE."},
        {"\"open\n", "Unexpected end of file in string."},
        {"/* open\n", "Unexpected end of file in comment."},
        {std::string(10000, '(') + "\n", "memory exhausted"},
        {std::string(9000, '(') + "1" + std::string(9000, ')') + "\r\n", ""},
    };
    for (const auto& [source, message] : cases) EXPECT_EQ(first_error(source), message) << source;
}

TEST_F(Syntax, MarksTheTokenOrTheEndOfTheInput) {
    EXPECT_THAT(parse("/*\n*/ \"a\n\"; 1 + \\\nx <<= <<= 3\n"),
                testing::MatchesRegex("       4 \\|x <<= <<= 3\n"
                                      "\\.{8} !\\.{6}\\^{3}\\.{2}   token \\[7:9\\] in '.*'\n"
                                      "Error: syntax error, unexpected tLSHIFT_ASGN\n\n"));
    // At the end of the input there is no text left to show, so the mark stands after three dots,
    // one for each character read.
    EXPECT_EQ(parse("1 +"), "       1 |........ !...^-EOF\nError: syntax error, unexpected tEOL\n\n");
}

// Overlapping finds count too, since the search goes on one character after the last find.
size_t count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++found;
    return found;
}

// A line longer than a piece of the input is marked in the piece shown, and shows only its first errors.
TEST_F(Syntax, ShowsTheErrorsOfALongLineInProportionToIt) {
    const std::string line = std::string(1500, ' ') + "$\n";
    // A piece holds one character less than ZAV_PARSER_LINE_SIZE, so this is what remains after
    // the first piece. It ends in the "$" and the newline, which is why the dots before the caret
    // number two less than its size.
    const std::string piece = line.substr(ZAV_PARSER_LINE_SIZE - 1);
    const std::string output = parse(line);
    // The mark is placed within the piece, but the columns in brackets count from the start of the
    // whole line.
    EXPECT_THAT(output, StartsWith("       1 |" + piece + "........ !" + std::string(piece.size() - 2, '.') +
                                   "^   token [1501:1501] in '"));
    EXPECT_THAT(output, EndsWith("'\nError: Invalid character(s) '$' in expression.\n\n\n"));

    const std::string many = parse(std::string(3000, '@') + "\n1 +");
    EXPECT_EQ(count(many, "Error: Invalid"), 100);
    EXPECT_THAT(many, EndsWith("Error: 2900 further errors in line 1 are not shown.\n\n"
                               "       2 |........ !...^-EOF\nError: syntax error, unexpected tEOL\n\n"));
    // A report holds the piece twice at most, as text and as dots, with 200 characters for the
    // rest. Without the limit, the output would grow with the square of the length of the line.
    EXPECT_LT(many.size(), 100 * (2 * ZAV_PARSER_LINE_SIZE + 200));

    // A line that fits one piece shows every error.
    const std::string short_line(ZAV_PARSER_LINE_SIZE - 2, '@');
    // With its newline the line has ZAV_PARSER_LINE_SIZE - 1 characters, the most that one piece
    // holds.
    EXPECT_EQ(count(parse(short_line + "\n"), "Error: Invalid"), short_line.size());
}

// A scanner that starts a token again for each piece of the line would need many minutes.
TEST_F(Syntax, TakesHugeTokens) {
    const std::string digits(10'000'000, '7');
    // The two sources cover a number, a line comment that ends with the input, a string and a
    // block comment, each ten million characters long.
    for (const std::string& source : {digits + "// " + digits, '"' + digits + "\" /*" + digits + "*/\n"}) {
        std::string text;
        parse(source, [&](zav_ast_t* root, zav_parser_t*) {
            // The single statement is child2 of the list. A number is kept as its digits, so its
            // size does not matter here.
            text = static_cast<zav_ast_symbol_t*>(root->child2->value)->name;
        });
        // EXPECT_EQ would print both strings on a failure, ten million characters each.
        EXPECT_TRUE(text == digits);
    }
}

TEST_F(Syntax, CopiesAndDrawsVeryDeepTrees) {
    constexpr int kStatements = 200'000;
    const Pool pool = new_pool();
    zav_ast_t* list = nullptr;
    // Each new list takes the one before as its left child, so the tree is as high as the number
    // of statements. A function that called itself for each level could run out of stack.
    for (int i = 0; i < kStatements; ++i)
        list = zav_ast_newast(AST_TYPE_STMTS, nullptr, list, nullptr, pool.get());
    EXPECT_EQ(zav_ast_llist_count(copy_of(list, nullptr, pool.get())), kStatements);

    const std::string drawing = drawn(list);
    // The closing remark has no capital L, so the count is that of the nodes alone.
    EXPECT_EQ(std::ranges::count(drawing, 'L'), kStatements);
    EXPECT_THAT(drawing, EndsWith("L\n(This tree is taller than 1000, and may be drawn incorrectly.)\n"));
}

TEST_F(Syntax, DrawsSubtreesApart) {
    std::string drawing;
    // The newline added in front matches the one with which the raw string begins. nil has no
    // letter and is drawn as its number, 1300, the wide label.
    parse("1 * 2 + nil / 3", [&](zav_ast_t* root, zav_parser_t*) { drawing = drawn(root); });
    // The wide label lengthens the edges above it to two rows; those of the sum need three.
    EXPECT_EQ("\n" + drawing, R"(
    L
     \
      +
     / \
    /   \
   /     \
  *       /
 / \     / \
I   I   /   \
      1300   I
)");
}

TEST_F(Syntax, TracesACopy) {
    std::string trace;
    parse("-12", [&](zav_ast_t* root, zav_parser_t* parser) {
        // Tracing is on just for the copy, so nothing from the parsing gets into the text.
        ZavDebugParser = 1;
        testing::internal::CaptureStderr();
        copy_of(root, parser, parser->cycle_pool);
        trace = testing::internal::GetCapturedStderr();
        ZavDebugParser = 0;
    });
    // A node is traced before its children: the list, which has no position, then the minus sign
    // at column 1 and the number at columns 2 to 3.
    EXPECT_THAT(trace, testing::MatchesRegex("AST-L \\(76\\) \\[inp=undefined line=0 pos=0-0] Flag=2\n"
                                             "AST-@ \\(1000\\) .* line=1 pos=1-1] Flag=2\n"
                                             "AST-I \\(73\\) .* line=1 pos=2-3] Flag=2\n"));
}

}  // namespace
}  // namespace zav::test
