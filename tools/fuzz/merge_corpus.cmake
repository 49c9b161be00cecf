# Builds the fuzz corpus: every committed input of CORPUS_DIR as it is, and each golden replay of
# GOLDEN_DIR as one input, golden-NAME: the runner's options from NAME.args as its first line
# (the command line, as fuzz_check reads it), then the key script NAME.keys.
#
#   cmake -DCORPUS_DIR=... -DGOLDEN_DIR=... -DOUT=... -P merge_corpus.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(GLOB committed "${CORPUS_DIR}/*")
file(COPY ${committed} DESTINATION "${OUT}")
file(GLOB replays "${GOLDEN_DIR}/*.keys")
foreach(keys IN LISTS replays)
  get_filename_component(name "${keys}" NAME_WE)
  file(STRINGS "${GOLDEN_DIR}/${name}.args" options LIMIT_COUNT 1)
  file(READ "${keys}" script)
  if(EXISTS "${OUT}/golden-${name}")
    message(FATAL_ERROR "the committed corpus holds golden-${name}: golden inputs come from ${keys}")
  endif()
  file(WRITE "${OUT}/golden-${name}" "${options}\n${script}")
endforeach()
