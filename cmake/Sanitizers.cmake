# Checked builds for finding memory and undefined-behaviour faults (clang only):
#   POSTLYNE_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer on every target,
#                      float-cast overflow included; any undefined behaviour ends the
#                      program, so that a test cannot pass over it.
#   POSTLYNE_FUZZ      the libFuzzer targets of fuzz/, and coverage instrumentation of
#                      every library they link, so that the fuzzer sees inside them.
# The Windows programs are built by MinGW with their own flags and are not affected.
option(POSTLYNE_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(POSTLYNE_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)

if((POSTLYNE_SANITIZE OR POSTLYNE_FUZZ) AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "POSTLYNE_SANITIZE and POSTLYNE_FUZZ need clang "
    "(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)")
endif()

if(POSTLYNE_SANITIZE)
  set(postlyne_sanitizers -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_compile_options(${postlyne_sanitizers})
  add_link_options(${postlyne_sanitizers})
endif()

if(POSTLYNE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
