# Runs the journeys that pass the README's screens with their pictures kept,
# then copies the chosen ones into the README's folder of pictures.
#   cmake -DJOURNEYS=<journey_tests> -DWORK=<folder> -DOUT=<docs/pictures>
#         [-DLSAN_SUPPRESSIONS=<scripts/lsan.supp>] -P ReadmePictures.cmake
foreach(var JOURNEYS WORK OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}" "${OUT}")
set(ENV{PELORA_TEST_ARTIFACTS} "${WORK}")
# A sanitised build reports the libraries' own leaks unless told which they are.
if(DEFINED LSAN_SUPPRESSIONS)
  set(ENV{LSAN_OPTIONS} "suppressions=${LSAN_SUPPRESSIONS}:print_suppressions=0")
endif()
execute_process(
  COMMAND "${JOURNEYS}" "--gtest_filter=StartJourney.*:SearchJourney.*:DownloadAndReadJourney.*"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the journeys failed: no pictures were changed")
endif()

# README name and the journey step it shows.
set(chosen
  "home:Start-*-home"
  "shelf:DownloadAndRead-*-shelf-downloaded"
  "page-stack:DownloadAndRead-*-page-curl"
  "article-day:DownloadAndRead-*-article-day"
  "article-night:DownloadAndRead-*-article-night"
  "tag-sphere:Search-*-sphere-turned")
foreach(entry IN LISTS chosen)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 pattern)
  file(GLOB found "${WORK}/${pattern}.png")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${count} pictures match ${pattern}.png")
  endif()
  file(COPY_FILE "${found}" "${OUT}/${name}.png" ONLY_IF_DIFFERENT)
  message(STATUS "${OUT}/${name}.png")
endforeach()
