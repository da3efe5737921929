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
