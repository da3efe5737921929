# Turns the client's build settings (config/client.json) into a header of
# constants: the built-in default visitor password (five ASCII digits, never
# written in code), the default lobby host, the web service's base URL, the
# fixed text every Alipay order carries and the carrier billing application
# identifier (12 digits, the head of every carrier pay code). A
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
  string(JSON alipay ERROR_VARIABLE err GET "${json}" alipay_order_text)
  if(err OR NOT alipay MATCHES "^[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "Client config ${file}: \"alipay_order_text\" is missing or not plain ASCII letters, digits, '.', '_' or '-'")
  endif()
  string(JSON carrier ERROR_VARIABLE err GET "${json}" carrier_billing_app_id)
  if(err OR NOT carrier MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR "Client config ${file}: \"carrier_billing_app_id\" is not 12 decimal digits")
  endif()
  set(content "// Generated from ${file} at configure time; edit that file instead.
#pragma once

namespace kovi_config {

inline constexpr char kDefaultVisitorPassword[] = \"${password}\";
inline constexpr char kDefaultLobbyHost[] = \"${host}\";
inline constexpr char kDefaultWebHost[] = \"${web}\";
inline constexpr char kAlipayOrderText[] = \"${alipay}\";
inline constexpr char kCarrierBillingAppId[] = \"${carrier}\";

}  // namespace kovi_config
")
  file(WRITE "${outdir}/KoviClientConfig.h.tmp" "${content}")
  configure_file("${outdir}/KoviClientConfig.h.tmp" "${outdir}/KoviClientConfig.h" COPYONLY)
endfunction()

_kovi_client_config_generate("${KOVI_CLIENT_CONFIG}" "${CMAKE_CURRENT_BINARY_DIR}/generated")
