# Building for web browsers (WebAssembly) with Debian's Emscripten, whose own toolchain file
# this is, so that every build of the project names one of its own. scripts/web-build.sh uses
# it for libjpeg-turbo, Qt and the quiz.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
