# Project-wide warnings, linked PRIVATE into every target of ours.
add_library(tessary_warnings INTERFACE)
add_library(tessary::warnings ALIAS tessary_warnings)
target_compile_options(tessary_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
  -Wnull-dereference -Wdouble-promotion -Wimplicit-fallthrough)
