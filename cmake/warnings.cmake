# The warnings of the project's own code: -Wall and friends, and -Werror with
# VESK_WERROR. Every target of the project links vesk_warnings PRIVATE;
# GoogleTest built from source in the Windows build keeps its own.
add_library(vesk_warnings INTERFACE)
target_compile_options(vesk_warnings INTERFACE -Wall -Wextra -Wconversion -Wsign-conversion
                       $<$<BOOL:${VESK_WERROR}>:-Werror>)
