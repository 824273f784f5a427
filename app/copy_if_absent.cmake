# cmake -DSRC=<file> -DDST=<file> -P copy_if_absent.cmake
if(NOT EXISTS "${DST}" AND EXISTS "${SRC}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
