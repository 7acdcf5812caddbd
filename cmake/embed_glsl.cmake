# Writes OUTPUT: a C++ source that holds every fragment program body of GLSL_DIR
# as a string, looked up by file base name through FindGlslSource().
file(GLOB sources "${GLSL_DIR}/*.frag")
list(SORT sources)
set(body "// Generated from effects/glsl at build time; do not edit.\n#include <cstring>\n#include <string>\n\nnamespace {\nstruct TEntry {\n  const char* Name;\n  const char* Source;\n};\nconst TEntry kPrograms[] = {\n")
foreach(src IN LISTS sources)
  get_filename_component(name "${src}" NAME_WE)
  file(READ "${src}" text)
  string(APPEND body "    {\"${name}\", R\"fxglsl(${text})fxglsl\"},\n")
endforeach()
string(APPEND body "    {nullptr, nullptr}};\n}  // namespace\n\nconst char* FindGlslSource(const std::string& name) {\n  for (const TEntry* e = kPrograms; e->Name; ++e)\n    if (name == e->Name) return e->Source;\n  return nullptr;\n}\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
