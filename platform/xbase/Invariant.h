#pragma once
// XB_INVARIANT(condition, rule): a rule of DESIGN.md checked at the line
// that relies on it ("J1", "L2", "the counter before the record", ...).
//
// Checked in the sanitized build (-DORDERDESK_SANITIZE=ON, which defines
// XB_CHECK_INVARIANTS): a broken rule ends the program at once with the
// rule, the condition, file and line on the standard error stream, as a
// sanitizer's report does, before the broken state reaches a file. In any
// other build the condition is compiled but never evaluated.
namespace xbase {
[[noreturn]] void invariantBroken(const char* rule, const char* condition, const char* file, int line);
// Whether this build checks the rules.
constexpr bool kInvariantsChecked =
#if defined(XB_CHECK_INVARIANTS)
    true;
#else
    false;
#endif
}  // namespace xbase

#if defined(XB_CHECK_INVARIANTS)
#define XB_INVARIANT(condition, rule) \
  ((condition) ? static_cast<void>(0) : ::xbase::invariantBroken(rule, #condition, __FILE__, __LINE__))
#else
#define XB_INVARIANT(condition, rule) static_cast<void>(sizeof(!(condition)))
#endif
