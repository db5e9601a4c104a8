/* Callbacks for the host and for plug-ins: around the evaluation of each top-level line, and in the life
 * of a module. They belong to the interpreter's thread.
 *
 * Each of the five families has the same five functions:
 *   hook       adds a callback; `pre` and `succ` are not used. Lower orders run first, and equal ones in
 *              no particular order. A callback that was added twice runs twice.
 *   hook_get   some node of the family's list of zav_hook_t, or NULL. Active nodes have the tag 1.
 *   unhook     deactivates every entry of a callback.
 *   unhookall  empties the list, and thereby ends a run that is under way.
 *   run        calls the active callbacks. */
#ifndef ZAV_HOOKS_H
#define ZAV_HOOKS_H

#include <zav/types.h>
#include <zavkl/hook.h>

ZAVKL_BEGIN_API

struct zav_moddesc_t;
struct zavkl_dl_node_t;

typedef void (*zav_parse_hook_fn)(zav_ast_t* root, zav_parser_t* parser, apr_pool_t* cycle_pool);
typedef void (*zav_mod_hook_fn)(struct zav_moddesc_t* descriptor);

/* Before a line is evaluated. The callback may store another tree in the parser's `root`. */
zavkl_error_t* zav_parse_hook_pre_traverse(zav_parse_hook_fn fn, const void* pre, const void* succ,
                                           int order);
struct zavkl_dl_node_t* zav_parse_hook_get_pre_traverse(void);
void zav_parse_unhook_pre_traverse(zav_parse_hook_fn fn);
void zav_parse_unhookall_pre_traverse(void);
void zav_parse_run_pre_traverse(zav_ast_t* root, zav_parser_t* parser, apr_pool_t* cycle_pool);

/* After a line was evaluated, before its results are printed. */
zavkl_error_t* zav_parse_hook_post_traverse(zav_parse_hook_fn fn, const void* pre, const void* succ,
                                            int order);
struct zavkl_dl_node_t* zav_parse_hook_get_post_traverse(void);
void zav_parse_unhook_post_traverse(zav_parse_hook_fn fn);
void zav_parse_unhookall_post_traverse(void);
void zav_parse_run_post_traverse(zav_ast_t* root, zav_parser_t* parser, apr_pool_t* cycle_pool);

/* After a module has started. */
zavkl_error_t* zav_mod_hook_mod_loaded(zav_mod_hook_fn fn, const void* pre, const void* succ, int order);
struct zavkl_dl_node_t* zav_mod_hook_get_mod_loaded(void);
void zav_mod_unhook_mod_loaded(zav_mod_hook_fn fn);
void zav_mod_unhookall_mod_loaded(void);
void zav_mod_run_mod_loaded(struct zav_moddesc_t* descriptor);

/* Before a module is stopped. */
zavkl_error_t* zav_mod_hook_mod_pre_unload(zav_mod_hook_fn fn, const void* pre, const void* succ, int order);
struct zavkl_dl_node_t* zav_mod_hook_get_mod_pre_unload(void);
void zav_mod_unhook_mod_pre_unload(zav_mod_hook_fn fn);
void zav_mod_unhookall_mod_pre_unload(void);
void zav_mod_run_mod_pre_unload(struct zav_moddesc_t* descriptor);

/* After a module's pool is gone, before its library is closed. */
zavkl_error_t* zav_mod_hook_mod_post_unload(zav_mod_hook_fn fn, const void* pre, const void* succ, int order);
struct zavkl_dl_node_t* zav_mod_hook_get_mod_post_unload(void);
void zav_mod_unhook_mod_post_unload(zav_mod_hook_fn fn);
void zav_mod_unhookall_mod_post_unload(void);
void zav_mod_run_mod_post_unload(struct zav_moddesc_t* descriptor);

ZAVKL_END_API

#endif
