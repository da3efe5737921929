if(KOVI_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KOVI_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KOVI_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KOVI_SANITIZE must be empty, address or thread, not '${KOVI_SANITIZE}'")
endif()

# Coverage instrumentation for the fuzz targets reaches into our libraries.
if(KOVI_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# RapidJSON 1.1's internal stack adds an offset to its null pointer before the
# first allocation (fixed upstream, not in Debian's package); UBSan reports it
# from every file that parses JSON. The check stays on for the rest.
function(kovi_rapidjson_sources)
  if(KOVI_SANITIZE STREQUAL "address")
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES COMPILE_OPTIONS -fno-sanitize=pointer-overflow)
  endif()
endfunction()
