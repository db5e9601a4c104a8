// Work on whole syntax trees that needs no evaluation.
#pragma once

#include <zav/ast.h>

namespace zav {

// A deep copy in `pool`; objects that the tree holds are shared. Any depth will do.
zav_ast_t* copy_tree(const zav_ast_t* root, apr_pool_t* pool);

// Writes the line of the ZavDebugParser trace for one visit; the caller tests the flag.
void trace_node(const zav_ast_t& node, int mode);

// Draws the parts of a body node for the same trace.
void trace_body(const zav_ast_t& body);

constexpr bool is_printable(uint32_t code) {
    return code >= ' ' && code <= '~';
}

// How the traces show a character or a type code.
constexpr char printable_or_mark(uint32_t code) {
    return is_printable(code) ? static_cast<char>(code) : '@';
}

}  // namespace zav
