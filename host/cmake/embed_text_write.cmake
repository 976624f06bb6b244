# Writes OUTPUT: the bytes of INPUT as the string_view SYMBOL declared in HEADER.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(LENGTH "${hex}" hex_length)
math(EXPR length "${hex_length} / 2")
string(REGEX REPLACE "^(.*)::([^:]+)$" "\\1" namespace "${SYMBOL}")
string(REGEX REPLACE "^(.*)::([^:]+)$" "\\2" name "${SYMBOL}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; edit that file instead.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${namespace} {\n"
  "namespace {\n"
  "constexpr char bytes[] = {${bytes}'\\0'};\n"
  "} // namespace\n\n"
  "const std::string_view ${name}(bytes, ${length});\n"
  "} // namespace ${namespace}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
