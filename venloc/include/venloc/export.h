#pragma once

// Venloc is built with hidden visibility; only what carries VENLOC_API leaves the
// shared library.
#if defined(_WIN32)
#  if defined(VENLOC_BUILDING)
#    define VENLOC_API __declspec(dllexport)
#  else
#    define VENLOC_API __declspec(dllimport)
#  endif
#else
#  define VENLOC_API __attribute__((visibility("default")))
#endif
