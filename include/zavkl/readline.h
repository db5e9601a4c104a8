/* A line editor for the terminal: cursor keys, Backspace, Delete, Home and End, and a history on Up and
 * Down. It reads standard input and draws on standard output, so one thread uses it at a time. */
#ifndef ZAVKL_READLINE_H
#define ZAVKL_READLINE_H

#include <zavkl/strlist.h>

ZAVKL_BEGIN_API

/* What dl_readchar returns beside the bytes 1 to 255. */
enum {
    ZAVKL_RI_KEY_NONE = 0, /* the end of the input; keys that have no name here are passed over */
    ZAVKL_RI_KEY_DELETE = 10001,
    ZAVKL_RI_KEY_UP = 10002,
    ZAVKL_RI_KEY_DOWN = 10003,
    ZAVKL_RI_KEY_RIGHT = 10004,
    ZAVKL_RI_KEY_LEFT = 10005,
    ZAVKL_RI_KEY_END = 10006,
    ZAVKL_RI_KEY_HOME = 10007
};

typedef struct zavkl_ri_t {
    apr_pool_t* pool;      /* holds this record, the prompt and the history */
    apr_pool_t* line_pool; /* holds line and saved_line; cleared by every read */
    char* line;
    uint64_t capacity; /* bytes of line */
    uint32_t echo;     /* not 0: the editor draws the prompt and the line */
    int32_t width;     /* of the terminal, measured by every read */
    int32_t height;
    char* prompt;             /* or NULL */
    zavkl_strlist_t* history; /* newest first */
    uint32_t hist_count;
    int32_t hist_index;    /* -1 is the line being edited, 0 the newest entry */
    char* saved_line;      /* the edited line as it was when browsing began */
    uint32_t fresh;        /* 1 until this read has entered the history */
    uint32_t console_mode; /* the terminal's local modes before the read */
    uint16_t repeat_left;  /* these two stay 0: a terminal sends a held key again by itself */
    uint8_t repeat_event[16];
} zavkl_ri_t;

/* The prompt is copied and may be NULL. The editor lives in a pool of its own under the one given. */
zavkl_error_t* zavkl_ri_readline_init(zavkl_ri_t** editor, const char* prompt, uint32_t echo,
                                      apr_pool_t* pool);
void zavkl_ri_readline_terminate(zavkl_ri_t* editor);

/* Reads one line, which is the editor's and valid until its next read. Enter adds the line to the history
 * and puts a line feed at the cursor; Ctrl-C gives an empty line. The terminal's mode is always restored.
 *
 * Fails with ZAVKL_EC_CONSOLE_DIMENSIONS when standard output is no terminal, ZAVKL_EC_CONSOLE_HALTED for
 * Ctrl-D on an empty line, and ZAVKL_EC_CONSOLE_READ for ZAVKL_RI_KEY_NONE. */
zavkl_error_t* zavkl_ri_readline(char** line, zavkl_ri_t* editor);

/* Makes a copy of the line the newest entry of the history. */
zavkl_error_t* zavkl_ri_readline_addhist(const char* line, zavkl_ri_t* editor);

/* Moves the line, cut to fit, into a new zeroed buffer of that many bytes (at least 1). */
void zavkl_ri_readline_growbuffer(zavkl_ri_t* editor, uint64_t size);

/* Steps to the next older or newer entry; returns 1 when that replaced the line. */
int zavkl_ri_readline_hist(zavkl_ri_t* editor, int older);

/* Waits for the next key. */
int dl_readchar(zavkl_ri_t* editor);

ZAVKL_END_API

#endif
