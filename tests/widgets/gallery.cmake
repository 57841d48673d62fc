# The gallery builds its whole screen and writes it as a picture: without the
# skin pictures, and in a working folder laid out by mkworkdir.
set(gallery_wd ${CMAKE_CURRENT_BINARY_DIR}/gallery.wd)
file(MAKE_DIRECTORY ${gallery_wd})
add_test(NAME gallery_shot COMMAND $<TARGET_FILE:gallery> --shot gallery.png WORKING_DIRECTORY ${gallery_wd})
set(gallery_tests gallery_shot)
if(TARGET workdir_template)
  add_test(NAME gallery_shot_skin COMMAND $<TARGET_FILE:gallery> --shot ${gallery_wd}/gallery-skin.png
           WORKING_DIRECTORY ${MP_WORKDIR_TEMPLATE})
  list(APPEND gallery_tests gallery_shot_skin)
endif()
set_tests_properties(${gallery_tests} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60
                     PASS_REGULAR_EXPRESSION "gallery written to")
