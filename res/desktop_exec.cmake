# orvane_desktop_exec_argument(<out> <argument>)
# Writes <argument> as one argument of a menu entry's Exec key: quoted when it
# holds a blank or another character the entry format reserves (inside the
# quotes ", `, $ and \ take a backslash), then written as the entry's string
# value (every backslash doubled) with % doubled, so that a launcher under a
# prefix such as "/opt/My Tools" starts as it is.
function(orvane_desktop_exec_argument out argument)
  set(value "${argument}")
  if(value MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "`" "\\`" value "${value}")
    string(REPLACE "$" "\\$" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "%" "%%" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
