// What a kernel object has beyond its type and data. Each part comes into being on first use.
#pragma once

#include <zavkl/signal.h>

#include <forward_list>
#include <memory>
#include <string>
#include <vector>
#include <zavxx/ordered_map.hpp>

namespace zav {

struct Home;
struct SignalTable;

struct Cleanup {
    zavkl_obj_cleanup_fn function;  // null once deregistered
    void* argument;
};

struct Child {
    uint32_t tag;      // its type when it was added
    const char* name;  // likewise
};

}  // namespace zav

struct zavkl_obj_extras_t {
    // No name dies before its object. The first has room of its own, which a spare block keeps.
    const char* name = nullptr;
    std::string first_name;
    std::forward_list<std::string> later_names;

    apr_pool_t* pool = nullptr;

    // The objects that end with one pool form a list, newest first.
    zav::Home* home = nullptr;
    zavkl_obj_t* newer = nullptr;
    zavkl_obj_t* older = nullptr;

    zavkl_obj_t* parent = nullptr;
    zav::OrderedMap<zavkl_obj_t*, zav::Child> children;
    zav::OrderedMap<std::string_view, zavkl_obj_t*> children_by_name;
    std::vector<zav::Cleanup> cleanups;

    // Shared with the emissions under way, which may outlive the object.
    std::shared_ptr<zav::SignalTable> signals;
};

namespace zav {

inline zavkl_obj_extras_t& extras_of(zavkl_obj_t* object) {
    if (!object->extras) object->extras = new zavkl_obj_extras_t;
    return *object->extras;
}

}  // namespace zav
