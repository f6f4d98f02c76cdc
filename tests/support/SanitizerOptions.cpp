// Default sanitizer settings for every test and fuzz binary, so that a test
// run needs no environment of its own.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RV_HAVE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RV_HAVE_ASAN 1
#endif

#ifdef RV_HAVE_ASAN
// intercept_tls_get_addr=0: the leak checker of this toolchain misreads the
// dynamic TLS blocks of libraries loaded with dlopen (the Mesa drivers of
// the GL tests) and crashes while scanning them; the program's own TLS is
// static and still scanned.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:"
         "check_initialization_order=1:intercept_tls_get_addr=0";
}
extern "C" const char* __lsan_default_options() {
  return "suppressions=" RV_LSAN_SUPPRESSIONS;
}
#endif
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
