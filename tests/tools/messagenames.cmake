# The generator of the message names on small planted tables.
mp_add_test(tst_messagenames SOURCES tst_messagenames.cpp LIBS Qt5::Core)
target_compile_definitions(tst_messagenames PRIVATE MESSAGENAMES="$<TARGET_FILE:messagenames>")
add_dependencies(tst_messagenames messagenames)
