# Clang 19 for the browser: a WASI reactor with libc++, no threads and no
# exceptions (Debian's libc++ for wasm32 has neither).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# The optimisation level goes to the compile lines only (see web/CMakeLists.txt):
# given at the link, clang runs wasm-opt itself and drops the names that the
# second module's Asyncify pass needs.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mexec-model=reactor")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
