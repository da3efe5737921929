# Turns the client's build settings (config/client.json) into a header of
# constants: the built-in default visitor password (five ASCII digits, never
# written in code), the default lobby host and the web service's base URL. A
# value of the wrong form stops the build with a message that says what is
# wrong.
set(KOVI_CLIENT_CONFIG "${CMAKE_SOURCE_DIR}/config/client.json" CACHE FILEPATH
    "Client build settings (default visitor password, default lobby host, web service)")

function(_kovi_client_config_generate file outdir)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "Client config ${file}: file not found")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(READ "${file}" json)
  string(JSON password ERROR_VARIABLE err GET "${json}" default_visitor_password)
  if(err)
    message(FATAL_ERROR "Client config ${file}: \"default_visitor_password\" is missing")
  endif()
  if(NOT password MATCHES "^[0-9][0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "Client config ${file}: \"default_visitor_password\" is not five ASCII digits")
  endif()
  string(JSON host ERROR_VARIABLE err GET "${json}" lobby_host)
  if(err OR host STREQUAL "" OR NOT host MATCHES "^[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "Client config ${file}: \"lobby_host\" is missing or not a host name")
  endif()
  string(JSON web ERROR_VARIABLE err GET "${json}" web_host)
  if(err OR NOT web MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "Client config ${file}: \"web_host\" is missing or not a base URL (http://host[:port])")
  endif()
  set(content "// Generated from ${file} at configure time; edit that file instead.
#pragma once

namespace kovi_config {

inline constexpr char kDefaultVisitorPassword[] = \"${password}\";
inline constexpr char kDefaultLobbyHost[] = \"${host}\";
inline constexpr char kDefaultWebHost[] = \"${web}\";

}  // namespace kovi_config
")
  file(WRITE "${outdir}/KoviClientConfig.h.tmp" "${content}")
  configure_file("${outdir}/KoviClientConfig.h.tmp" "${outdir}/KoviClientConfig.h" COPYONLY)
endfunction()

_kovi_client_config_generate("${KOVI_CLIENT_CONFIG}" "${CMAKE_CURRENT_BINARY_DIR}/generated")
