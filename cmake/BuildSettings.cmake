# SPDX-License-Identifier: GPL-3.0-or-later
# The build settings as a generated header of string literals.

# quobelin_c_string(<variable> <value>): the value as the inside of a C or
# C++ string literal, so that it compiles and reads as typed: backslashes,
# quotes and line breaks escaped. Other characters stay as they are: the
# sources are UTF-8, so a letter such as "é" is the same in the header.
function(quobelin_c_string variable value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    string(REPLACE "\r" "\\r" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# quobelin_build_settings_header(<template> <output>): the template with
# every string setting in its escaped form (@QUOBELIN_..._LITERAL@).
function(quobelin_build_settings_header template output)
    foreach(setting QUOBELIN_AUTHOR_EMAIL QUOBELIN_AUTHOR_WEB QUOBELIN_MAKER_NOTICE)
        quobelin_c_string(${setting}_LITERAL "${${setting}}")
    endforeach()
    configure_file(${template} ${output} @ONLY)
endfunction()
