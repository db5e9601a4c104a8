/* A plug-in for the tests. Beside its own descriptor it exports some that the loader must refuse, and it
 * gives scripts the parts of the C API that have no other caller. */
#include <zav/config.h>
#include <zav/errors.h>
#include <zav/method.h>
#include <zav/module.h>
#include <zav/object.h>
#include <zav/parser.h>
#include <zav/session.h>

/* Declared ahead of their definitions at the end, because greet(), start() and stop() refer to
   them. */
ZAVKL_BEGIN_API
extern zav_moddesc_t probe, failing, future, forged;
ZAVKL_END_API

static int running;

static zavkl_error_t* failure(const char* message) {
    return zavkl_error_create_i(ZAVKL_ERROR_TYPE_ERROR, ZavModuleEC, 0, NULL, NULL, NULL, message);
}

static zavkl_error_t* greet(zav_parser_t* parser) {
    /* A script can still hold this function after the module was stopped; the flag turns such a
       call into an error. */
    if (!running) return failure("The probe is unloaded.");
    zav_ses_printf_r(parser->session, 0, "Greetings from %s.\n", probe.name);
    return NULL;
}

static zavkl_error_t* agree(zav_parser_t* parser) {
    /* Every process passes 7, so the codes match. */
    return zav_parse_mpi_synch_i(7, parser, 0, NULL, NULL);
}

static zavkl_error_t* disagree(zav_parser_t* parser) {
    /* Process 1 passes 8 and the others 7. In a job of one process the rank is 0, so nothing
       differs. */
    return zav_parse_mpi_synch_i(ZavMpiRank == 1 ? 8 : 7, parser, 0, NULL, NULL);
}

static void print_with_rank(const char* line, void* session) {
    zav_ses_printf_r(session, -1, "%d: %s\n", ZavMpiRank, line);
}

/* Process 1 has a chain to share, and process 0 one to lose. */
static zavkl_error_t* share_error(zav_parser_t* parser) {
    zavkl_error_t* chain = NULL;
    if (ZavMpiRank == 0) chain = failure("Replaced.");
    if (ZavMpiRank == 1) chain = zavkl_error_quick_wrap_i(0, NULL, NULL, failure("Cause."), "Context.");
    zav_err_mpisynch(&chain, 1, zav_parse_get_mpicomm(parser));
    /* Each process prints the chain it holds after the exchange, with its rank in front, and then
       clears it. The action itself succeeds, so the shared error does not end the script. */
    zavkl_error_clear(zavkl_error_handle(chain, print_with_rank, parser->session));
    return NULL;
}

static zavkl_error_t* break_down(zav_parser_t* parser) {
    /* No newline follows, so the breakdown comes in the middle of an output line. */
    zav_ses_printf_r(parser->session, 0, "Last words");
    zavkl_error_malfunction(failure("Broken."));
    return NULL;
}

typedef struct {
    const char* name;
    zavkl_error_t* (*run)(zav_parser_t* parser);
} action_t;

/* start() registers a pointer to each entry, so the table must outlive that call, which static
   storage ensures. A new row is enough to offer another action to scripts. */
static action_t actions[] = {
    {"greet", greet},           {"agree", agree}, {"disagree", disagree}, {"share_error", share_error},
    {"break_down", break_down},
};

/* The one C function behind all the names: `action` is the table entry given at registration, and
   tells which action to run. */
static zavkl_error_t* run_action(zavkl_obj_t* self, zav_ast_t* arguments, zav_ast_t** result, void* action,
                                 zav_parser_t* parser, apr_pool_t* pool) {
    (void)self, (void)arguments, (void)result, (void)pool;
    return ((action_t*)action)->run(parser);
}

/* Without a parser the tests have started no object engine. */
static zavkl_error_t* start(zav_moddesc_t* self, zav_parser_t* parser, apr_pool_t* pool) {
    /* Returns before `running` is set, so a failed start leaves the state of the probe alone. */
    if (self == &failing) return failure("Refusing to start.");
    running = 1;
    for (size_t i = 0; parser && i < sizeof actions / sizeof *actions; ++i) {
        /* A name that is already defined is left as it is, so loading the module again does not
           add its functions twice. */
        if (zav_obj_get_variable(ZavMainObject, actions[i].name)) continue;
        zavkl_error_t* error = zav_obj_add_cfunc_i(ZavMainObject, actions[i].name, run_action, 0, NULL,
                                                   &actions[i], 0, 0, NULL, parser, ZavObjectsPool, pool);
        if (error) return error;
    }
    return NULL;
}

/* Leaves its argument where the tests can see it. */
static zavkl_error_t* stop(zav_moddesc_t* self, void* argument) {
    /* Both descriptors share this function. Stopping `failing` must not disable the functions of a
       probe that is still loaded. */
    if (self == &probe) running = 0;
    self->reserved[1] = argument;
    /* The allocation shows that the module's pool can still be used while it stops. */
    return apr_palloc(self->pool, 1) ? NULL : failure("No pool.");
}

zav_moddesc_t probe = {1, 5, NULL, NULL, ZAV_MODULE_SIGNATURE, start, stop};
zav_moddesc_t failing = {1, 0, NULL, NULL, ZAV_MODULE_SIGNATURE, start, stop};
/* The leading 2 and 0 are what the loader reports as interface version 2.0. */
zav_moddesc_t future = {2, 0, NULL, NULL, ZAV_MODULE_SIGNATURE, start, stop};
/* Differs from `failing` in its signature alone, which the loader prints as 00000bad. */
zav_moddesc_t forged = {1, 0, NULL, NULL, 0xbad, start, stop};
