# The PC 8x8 glyphs come from Debian's console-data at build time; none are kept in the repo.
set(ORVAN_PC_FONT "/usr/share/consolefonts/cp865-8x8.psf.gz" CACHE FILEPATH "PSF1 8x8 PC font")
if(NOT EXISTS "${ORVAN_PC_FONT}")
  message(FATAL_ERROR
    "The PC 8x8 font ${ORVAN_PC_FONT} is missing. Install Debian's console-data package "
    "(apt-get install console-data) or point ORVAN_PC_FONT at a PSF1 8x8 font file.")
endif()
find_program(GZIP_EXECUTABLE gzip REQUIRED)

set(ORVAN_FONT_CPP "${CMAKE_BINARY_DIR}/generated/pc_font_glyphs.cpp")

# Called from the directory whose target compiles the generated file.
function(orvan_generate_font)
  add_custom_command(
    OUTPUT "${ORVAN_FONT_CPP}"
    COMMAND "${CMAKE_COMMAND}" -DGZIP=${GZIP_EXECUTABLE} -DINPUT=${ORVAN_PC_FONT}
            -DOUTPUT=${ORVAN_FONT_CPP} -P "${CMAKE_SOURCE_DIR}/cmake/EmbedPsfFont.cmake"
    DEPENDS "${ORVAN_PC_FONT}" "${CMAKE_SOURCE_DIR}/cmake/EmbedPsfFont.cmake"
    COMMENT "Embedding the PC 8x8 font from ${ORVAN_PC_FONT}")
endfunction()
