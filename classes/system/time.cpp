// Time: a count of microseconds since 1970 that never changes. Leaving the 64-bit range is refused, never
// wrapped.

#include <apr_time.h>
#include <zav/class.h>
#include <zav/comparable.h>
#include <zav/time.h>
#include <zavml/scalar.h>

#include "engine/native/call.hpp"

// Gives scripts a clock value that they can compare, shift and subtract. Each method reads the
// receiver's apr_time_t and answers with a new value, so no Time is altered by arithmetic. The
// class is set up in two steps: zav_timec_engine_init creates it, and zav_timec_engine_init2 then
// adds the Comparable package to it.
zavkl_obj_t* ZavTimeClass;

using namespace zav;

namespace {

struct Time {
    using Data = apr_time_t;
    static constexpr uint32_t kType = ZAV_DTYPE_TIME;
    // Read at each call, because ZavTimeClass is set only when the class is defined.
    static zavkl_obj_t* klass() { return ZavTimeClass; }
};

constexpr const char* kCannotInitialize = "Cannot initialize Time class.";

Result<Value> make_time(apr_time_t time) {
    return make<Time>(time).wrap("Cannot create time object.");
}

Error now(Call& call) {
    return call.answer(
        make_instance<Time>(call.self().object(), apr_time_now()).wrap("Cannot get current time."));
}

// Serves as "fini" and leaves the record as it is.
Error keep_value(Call&) {
    return {};
}

Error inspect(Call& call) {
    // The format has four digits for the year.
    constexpr apr_time_t kStartOfYear0 = apr_time_from_sec(-62'167'219'200);
    // The first second of the year 10000, itself excluded: the last time shown is the final
    // microsecond of 9999.
    constexpr apr_time_t kStartOfYear10000 = apr_time_from_sec(253'402'300'800);
    const apr_time_t time = *ZAV_TRY(call.receiver<Time>());
    if (time < kStartOfYear0 || time >= kStartOfYear10000) {
        return fail(ZavOutOfRangeEC, "Cannot show a time outside the years 0 to 9999.");
    }
    // The constant includes the terminating NUL. The text is in GMT and drops the fraction:
    // 1'500'000 shows as Thu, 01 Jan 1970 00:00:01 GMT.
    char date[APR_RFC822_DATE_LEN];
    ZAV_TRY(check_apr(apr_rfc822_date(date, time)));
    return call.answer_text(date);
}

Error to_i(Call& call) {
    return call.answer<Integer>(*ZAV_TRY(call.receiver<Time>()));
}

Error compare(Call& call) {
    const apr_time_t time = *ZAV_TRY(call.receiver<Time>());
    const apr_time_t* other = ZAV_TRY(call.operand())->as<Time>();
    if (!other) return call.answer_nil();
    // Gives -1, 0 or 1 without subtracting the times, which could overflow. For 5 and 9 it is 0 -
    // 1 = -1.
    return call.answer<Integer>((time > *other) - (time < *other));
}

Error plus(Call& call) {
    const apr_time_t time = *ZAV_TRY(call.receiver<Time>());
    const int64_t* offset = call.last_argument<Integer>();
    if (!offset) return fail(ZavArgTypeIncorrectEC, "Expecting integer number as the input parameter.");
    // Tested before adding, since signed overflow is undefined in C++.
    if (!zavml_test_int64add(time, *offset)) return fail(ZavNumericOverflowEC);
    return call.answer(make_time(time + *offset));
}

// Less an Integer it is a Time, and less a Time an Integer.
Error minus(Call& call) {
    const apr_time_t time = *ZAV_TRY(call.receiver<Time>());
    const int64_t* offset = call.last_argument<Integer>();
    // The offset stays null when the argument is a Time, and that later selects the type of the
    // answer.
    const int64_t* subtrahend = offset ? offset : call.last_argument<Time>();
    if (!subtrahend)
        return fail(ZavArgTypeIncorrectEC, "Expecting integer number or time as the input parameter.");
    if (!zavml_test_int64sub(time, *subtrahend)) return fail(ZavNumericOverflowEC);
    const int64_t difference = time - *subtrahend;
    // From 5'000'000, less the Integer 2'000'000 gives a Time at 3'000'000; less a Time at
    // 2'000'000 gives the Integer 3'000'000.
    return call.answer(offset ? make_time(difference) : make<Integer>(difference));
}

constexpr Method kOwnMethods[] = {{"now", now}};

constexpr Method kMethods[] = {
    {"init", init<Time>, kLifecycle},
    {"fini", keep_value, kLifecycle},
    {"inspect", inspect},
    {"to_i", to_i},
    {"<=>", compare},
    {"+", plus},
    {"-", minus},
};

}  // namespace

zavkl_error_t* zav_timec_engine_init(apr_pool_t*) {
    ZAV_TRY(register_type(Time::kType, "time"), kCannotInitialize);
    ZAV_TRY(define_class(&ZavTimeClass, "Time", ZavObjectClass, kMethods), kCannotInitialize);
    return add_own_methods(ZavTimeClass, kOwnMethods).wrap(kCannotInitialize);
}

// Needs ZavTimeClass, so it must run after zav_timec_engine_init.
zavkl_error_t* zav_timec_engine_init2(apr_pool_t*) {
    return Error(zav_class_append_package(ZavTimeClass, ZavComparablePackage)).wrap(kCannotInitialize);
}

zavkl_error_t* zav_time_instance_create(zavkl_obj_t** out, uint32_t flags, zav_parser_t* parser,
                                        apr_pool_t* pool, apr_pool_t*) {
    // An instance created from C starts at 0, the beginning of 1970, not at the current time.
    return Creation(out, flags, parser, pool).deliver(make_time(0));
}
