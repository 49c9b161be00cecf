# Turns a gzipped PSF1 8x8 font into a C++ table of 256 glyphs of 8 row bytes each.
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(raw "${OUTPUT}.psf")
execute_process(COMMAND "${GZIP}" -dc "${INPUT}" OUTPUT_FILE "${raw}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Cannot decompress ${INPUT}")
endif()
file(READ "${raw}" hex HEX)
string(LENGTH "${hex}" hex_length)
string(SUBSTRING "${hex}" 0 4 magic)
if(hex_length LESS 4104 OR NOT magic STREQUAL "3604")
  message(FATAL_ERROR "${INPUT} is not a PSF1 font")
endif()
string(SUBSTRING "${hex}" 6 2 char_size)
if(NOT char_size STREQUAL "08")
  message(FATAL_ERROR "${INPUT} is not an 8x8 font (glyph height 0x${char_size})")
endif()
string(SUBSTRING "${hex}" 8 4096 glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," glyphs "${glyphs}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <array>\n#include <cstdint>\n"
  "extern const std::array<std::uint8_t, 2048> PcFontGlyphBytes;\n"
  "const std::array<std::uint8_t, 2048> PcFontGlyphBytes = {${glyphs}};\n")
file(REMOVE "${raw}")
