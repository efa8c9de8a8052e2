# Every target of the project calls sortbench_target() so that the language
# level, the warnings, the index checks and the sanitizers are set per target.
function(sortbench_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual)
  target_compile_options(${target} PRIVATE ${SORTBENCH_DEBIAN_COMPILE_FLAGS})
  target_link_options(${target} PRIVATE ${SORTBENCH_DEBIAN_LINK_FLAGS})
  if(SORTBENCH_CHECKED)
    target_compile_definitions(${target} PUBLIC SORTBENCH_CHECKED=1 _GLIBCXX_ASSERTIONS)
  endif()
  if(SORTBENCH_SANITIZE)
    target_compile_options(${target} PUBLIC
      -fsanitize=${SORTBENCH_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=${SORTBENCH_SANITIZE})
  endif()
endfunction()
