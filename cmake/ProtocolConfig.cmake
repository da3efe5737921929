# Turns the protocol's fixed values (two substitution maps and the validation
# text, shared with the servers) into a header of constants. A file that does
# not hold two inverse permutations and an upper-case GUID stops the build:
# a wrong table would only show up as a server that never answers.

function(_kovi_protocol_fail file what)
  message(FATAL_ERROR "Protocol config ${file}: ${what}")
endfunction()

# Reads one map into the list variable `out` and checks its shape.
function(_kovi_protocol_read_map file json key out)
  string(JSON kind ERROR_VARIABLE err TYPE "${json}" ${key})
  if(err)
    _kovi_protocol_fail("${file}" "\"${key}\" is missing")
  endif()
  if(NOT kind STREQUAL "ARRAY")
    _kovi_protocol_fail("${file}" "\"${key}\" is not an array")
  endif()
  string(JSON count LENGTH "${json}" ${key})
  if(NOT count EQUAL 256)
    _kovi_protocol_fail("${file}" "\"${key}\" has ${count} entries, not 256")
  endif()
  set(values "")
  foreach(i RANGE 255)
    string(JSON v GET "${json}" ${key} ${i})
    string(JSON t TYPE "${json}" ${key} ${i})
    if(NOT t STREQUAL "NUMBER" OR NOT v MATCHES "^[0-9]+$" OR v GREATER 255)
      _kovi_protocol_fail("${file}" "\"${key}\"[${i}] is ${v}, not an integer 0-255")
    endif()
    if(DEFINED seen_${v})
      _kovi_protocol_fail("${file}"
        "\"${key}\" is not a permutation: ${v} appears at ${seen_${v}} and ${i}")
    endif()
    set(seen_${v} ${i})
    list(APPEND values ${v})
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

function(_kovi_protocol_generate file outdir)
  if(NOT EXISTS "${file}")
    _kovi_protocol_fail("${file}" "file not found")
  endif()
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  endif()
  file(READ "${file}" json)
  string(JSON kind ERROR_VARIABLE err TYPE "${json}")
  if(err OR NOT kind STREQUAL "OBJECT")
    _kovi_protocol_fail("${file}" "not a JSON object (${err})")
  endif()

  _kovi_protocol_read_map("${file}" "${json}" receive_map receive)
  _kovi_protocol_read_map("${file}" "${json}" send_map send)
  # What one side enciphers with send_map the other deciphers with receive_map.
  foreach(i RANGE 255)
    list(GET send ${i} s)
    list(GET receive ${s} r)
    if(NOT r EQUAL i)
      _kovi_protocol_fail("${file}"
        "receive_map is not the inverse of send_map: send_map[${i}] = ${s} but receive_map[${s}] = ${r}")
    endif()
  endforeach()

  string(JSON text ERROR_VARIABLE err GET "${json}" validation_text)
  if(err)
    _kovi_protocol_fail("${file}" "\"validation_text\" is missing")
  endif()
  set(hex4 "[0-9A-F][0-9A-F][0-9A-F][0-9A-F]")
  if(NOT text MATCHES "^${hex4}${hex4}-${hex4}-${hex4}-${hex4}-${hex4}${hex4}${hex4}$")
    _kovi_protocol_fail("${file}"
      "\"validation_text\" \"${text}\" is not a GUID of 32 upper-case hexadecimal digits in groups 8-4-4-4-12")
  endif()

  list(APPEND receive ${send})
  set(rows "")
  foreach(start RANGE 0 511 16)
    math(EXPR stop "${start} + 15")
    set(row "")
    foreach(i RANGE ${start} ${stop})
      list(GET receive ${i} v)
      string(APPEND row "${v}, ")
    endforeach()
    string(APPEND rows "    ${row}\n")
  endforeach()

  set(content "// Generated from ${file} at configure time; edit that file instead.
#pragma once
#include <cstdint>

namespace kovi_config {

// Receive map (entries 0-255), then send map (256-511).
inline constexpr uint8_t kCipherTable[512] = {
${rows}};

inline constexpr char kValidationText[] = \"${text}\";

inline constexpr char kProtocolConfigPath[] = \"${file}\";

}  // namespace kovi_config
")
  file(WRITE "${outdir}/KoviProtocolConfig.h.tmp" "${content}")
  configure_file("${outdir}/KoviProtocolConfig.h.tmp" "${outdir}/KoviProtocolConfig.h" COPYONLY)
endfunction()

# Script mode (cmake -DKOVI_PROTOCOL_CONFIG=<file> -DOUT=<dir> -P ProtocolConfig.cmake)
# checks a file without a build, as the tests do.
if(CMAKE_SCRIPT_MODE_FILE)
  _kovi_protocol_generate("${KOVI_PROTOCOL_CONFIG}" "${OUT}")
  return()
endif()
_kovi_protocol_generate("${KOVI_PROTOCOL_CONFIG}" "${CMAKE_CURRENT_BINARY_DIR}/generated")

function(kovi_protocol_config target)
  target_compile_definitions(${target} PUBLIC KOVI_HAVE_PROTOCOL_CONFIG=1)
endfunction()
