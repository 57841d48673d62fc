# The gallery builds its whole screen and writes it as a picture.
set(gallery_wd ${CMAKE_CURRENT_BINARY_DIR}/gallery.wd)
file(MAKE_DIRECTORY ${gallery_wd})
add_test(NAME gallery_shot COMMAND $<TARGET_FILE:gallery> --shot gallery.png WORKING_DIRECTORY ${gallery_wd})
set_tests_properties(gallery_shot PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60
                     PASS_REGULAR_EXPRESSION "gallery written to")
