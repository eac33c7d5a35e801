# Windows programs of the project (the helper that answers window questions inside a
# Wine prefix, and the Win32 stand-in client), built with Debian's MinGW-w64 cross
# compilers for each architecture that is present. A machine without them still builds
# and tests everything else, and says so.

set(POSTLYNE_WIN32_ARCHES "")
foreach(arch x86_64 i686)
  find_program(POSTLYNE_MINGW_CXX_${arch} ${arch}-w64-mingw32-g++)
  if(POSTLYNE_MINGW_CXX_${arch})
    list(APPEND POSTLYNE_WIN32_ARCHES ${arch})
  endif()
endforeach()
if(POSTLYNE_WIN32_ARCHES)
  message(STATUS "Windows programs are built for: ${POSTLYNE_WIN32_ARCHES}")
else()
  message(WARNING "No MinGW-w64 compiler (g++-mingw-w64-x86-64, g++-mingw-w64-i686): the Windows "
    "helper and the Win32 stand-in client are not built, and the tests under Wine are skipped.")
endif()

# postlyne_add_win32_program(<target> ARCH <x86_64|i686> OUTPUT <path of the .exe>
#                            SOURCES <files...> [HEADERS <files...>] [LIBS <-lname...>] [GUI])
# Builds one statically linked Unicode Win32 program with the cross compiler of ARCH.
# GUI gives a windows-subsystem program; otherwise it is a console program.
function(postlyne_add_win32_program target)
  cmake_parse_arguments(W "GUI" "ARCH;OUTPUT" "SOURCES;HEADERS;LIBS" ${ARGN})
  set(compiler ${POSTLYNE_MINGW_CXX_${W_ARCH}})
  if(NOT compiler)
    return()
  endif()
  set(sources "")
  foreach(s ${W_SOURCES})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${abs})
  endforeach()
  set(headers "")
  foreach(h ${W_HEADERS})
    get_filename_component(abs ${h} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND headers ${abs})
  endforeach()
  if(W_GUI)
    set(subsystem -mwindows)
  else()
    set(subsystem -mconsole)
  endif()
  get_filename_component(outdir ${W_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${W_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${compiler} -std=c++20 -O2 -Wall -municode ${subsystem} -static
            -o ${W_OUTPUT} ${sources} ${W_LIBS}
    DEPENDS ${sources} ${headers}
    COMMENT "Building the Windows program ${W_OUTPUT} (${W_ARCH})"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${W_OUTPUT})
endfunction()
