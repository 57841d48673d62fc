# A stand-in for the video program that reads the shared screen.
add_executable(video-reader videoreader.cpp)
mp_add_test(tst_videohandoff SOURCES tst_videohandoff.cpp linkfixture.h privatenamespaces.h LIBS remote relaysim GUI)
target_compile_definitions(tst_videohandoff PRIVATE VIDEO_READER="$<TARGET_FILE:video-reader>")
add_dependencies(tst_videohandoff video-reader)
