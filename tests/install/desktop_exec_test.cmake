# Checks orvane_desktop_exec_argument: cmake -P desktop_exec_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../res/desktop_exec.cmake)

set(failures 0)
function(expect argument expected)
  orvane_desktop_exec_argument(written "${argument}")
  if(NOT written STREQUAL expected)
    message(SEND_ERROR "for [${argument}]: wrote [${written}], expected [${expected}]")
  endif()
endfunction()

# Plain paths stay as they are.
expect("/usr/libexec/orvane/orvane-launcher" "/usr/libexec/orvane/orvane-launcher")
expect("/opt/orvane-1.0_x86+64/l" "/opt/orvane-1.0_x86+64/l")
# A blank or another reserved character: quoted.
expect("/opt/My Tools/l" "\"/opt/My Tools/l\"")
expect("/opt/a'b/l" "\"/opt/a'b/l\"")
expect("/opt/a&b;c/l" "\"/opt/a&b;c/l\"")
# Inside the quotes ", `, $ and \ take a backslash, and every backslash is
# then doubled for the entry's string value.
expect("/opt/a\"b/l" "\"/opt/a\\\\\"b/l\"")
expect("/opt/a$b/l" "\"/opt/a\\\\$b/l\"")
expect("/opt/a`b/l" "\"/opt/a\\\\`b/l\"")
expect("/opt/a\\b/l" "\"/opt/a\\\\\\\\b/l\"")
# A percent sign is a field code unless doubled.
expect("/opt/100%/l" "/opt/100%%/l")
