# Writes a C++ source whose function returns the bytes of INPUT exactly, line ends included.
# Usage: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -DHEADER=<include> -P embed_text.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Sixteen bytes a line keep the generated file readable in a debugger.
string(REPEAT "'\\\\x[0-9a-f][0-9a-f]'," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include \"${HEADER}\"

namespace pirm {

std::string_view ${FUNCTION}()
{
    static constexpr char bytes[] = {
    ${bytes}
    };
    return {bytes, ${size}};
}

} // namespace pirm
")
# Rewriting only on change keeps the core from recompiling at every configure.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
