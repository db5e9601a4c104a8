// Draws a syntax tree in ASCII, child 1 to the left and child 2 to the right.
//
// The two edges below a node are equally long, and just long enough to keep its subtrees apart. That is
// found from their profiles: the outermost column that a subtree uses in each row. Nothing here recurses.
#include <zav/ast.h>
#include <zav/session.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "interpreter/syntax/tree.hpp"

using namespace zav;

namespace {

constexpr int kMaxHeight = 1000;  // profiles end here, so lower rows may overlap
constexpr int kInfinity = 1 << 20;
constexpr int kSpacing = 4;  // between the columns of two subtrees' nearest characters

enum Direction { kLeft = -1, kRoot = 0, kRight = 1 };

struct zav_asciitree_node_t {
    const zav_ast_t* source;
    Direction parent_direction;
    std::string label;
    zav_asciitree_node_t* left = nullptr;
    zav_asciitree_node_t* right = nullptr;
    int edge_length = 0;
    int height = 1;

    // How far the label reaches from the node's column to one side.
    int reach(Direction side) const {
        const bool shortened = (side == kLeft) == (parent_direction == kLeft);
        return (static_cast<int>(label.size()) - shortened) / 2;
    }
};

using Node = zav_asciitree_node_t;

// A node with the column and row of its label.
struct Placed {
    const Node* node;
    int x;
    int y;

    void add_children_to(std::vector<Placed>& list) const {
        const int step = node->edge_length + 1;
        if (node->left) list.push_back({node->left, x - step, y + step});
        if (node->right) list.push_back({node->right, x + step, y + step});
    }
};

// Every node stands before its children.
std::deque<Node> build_ascii_tree(const zav_ast_t* root) {
    std::deque<Node> nodes;
    const auto add = [&](const zav_ast_t* source, Direction direction) -> Node* {
        if (!source) return nullptr;
        const uint32_t type = source->type;
        nodes.push_back(
            {source, direction,
             is_printable(type) ? std::string(1, static_cast<char>(type)) : std::to_string(type)});
        return &nodes.back();
    };
    add(root, kRoot);
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& node = nodes[i];
        node.left = add(node.source->child1, kLeft);
        node.right = add(node.source->child2, kRight);
    }
    return nodes;
}

// For each of the first rows, how far the tree reaches from its root's column to one side.
std::vector<int> compute_profile(const Node& root, Direction side, int rows) {
    std::vector<int> profile(std::min(rows, kMaxHeight), -kInfinity);
    const auto widen = [&](int row, int reach) {
        if (row < std::ssize(profile)) profile[row] = std::max(profile[row], reach);
    };
    for (std::vector<Placed> pending{{&root, 0, 0}}; !pending.empty();) {
        const Placed placed = pending.back();
        pending.pop_back();
        const auto [node, x, y] = placed;
        if (y >= std::ssize(profile)) continue;
        widen(y, side * x + node->reach(side));
        if (side == kLeft ? node->left : node->right) {
            for (int i = 1; i <= node->edge_length; ++i) widen(y + i, side * x + i);
        }
        placed.add_children_to(pending);
    }
    return profile;
}

int distance_between(const Node& left, const Node& right) {
    const int rows = std::min(left.height, right.height);
    const std::vector<int> rightwards = compute_profile(left, kRight, rows);
    const std::vector<int> leftwards = compute_profile(right, kLeft, rows);
    int distance = kSpacing;
    for (size_t row = 0; row < rightwards.size(); ++row) {
        distance = std::max(distance, kSpacing + rightwards[row] + leftwards[row]);
    }
    // A leaf may come a little closer.
    return rows == 1 && distance > kSpacing ? distance - 1 : distance;
}

void compute_edge_lengths(std::deque<Node>& nodes) {
    for (size_t i = nodes.size(); i-- > 0;) {
        Node& node = nodes[i];
        if (!node.left && !node.right) continue;
        const int distance = node.left && node.right ? distance_between(*node.left, *node.right) : kSpacing;
        node.edge_length = (distance + 1) / 2 - 1;
        const int below = std::max(node.left ? node.left->height : 0, node.right ? node.right->height : 0);
        node.height = 1 + node.edge_length + below;
    }
}

// Writes one row, given the nodes whose label or edges lie in it, and returns those of the next row.
std::vector<Placed> print_level(const std::vector<Placed>& crossing, int row) {
    std::string line;
    const auto put = [&](int column, std::string_view text) {
        if (column > std::ssize(line)) line.resize(column, ' ');
        line += text;
    };
    std::vector<Placed> next;
    for (const Placed& placed : crossing) {
        const auto [node, x, y] = placed;
        const int level = row - y;
        if (level == 0) put(x - node->reach(kLeft), node->label);
        if (level > 0 && node->left) put(x - level, "/");
        if (level > 0 && node->right) put(x + level, "\\");
        if (level < node->edge_length) {
            next.push_back(placed);
        } else {
            placed.add_children_to(next);
        }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return next;
}

}  // namespace

void zav_ast_print_ascii_tree(const zav_ast_t* root) {
    if (!root) return;
    zav_ses_flush(nullptr);
    std::deque<Node> nodes = build_ascii_tree(root);
    compute_edge_lengths(nodes);

    const Node& top = nodes.front();
    std::vector<Placed> crossing{{&top, std::ranges::max(compute_profile(top, kLeft, top.height)), 0}};
    for (int row = 0; row < top.height; ++row) crossing = print_level(crossing, row);
    if (top.height >= kMaxHeight) {
        std::fprintf(stderr, "(This tree is taller than %d, and may be drawn incorrectly.)\n", kMaxHeight);
    }
}
