# Turns a binary file into a C++ source defining
#   std::string_view corvane::resources::NAME();
# Run as a script: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P EmbedResource.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace corvane::resources {\n"
  "namespace { constexpr char Data[] = {${bytes}}; }\n"
  "std::string_view ${NAME}() { return {Data, sizeof(Data)}; }\n"
  "}\n")
