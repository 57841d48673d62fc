# The main window's parts in four programs, each well inside its time limit
# on a busy machine (one program for all ran past it).
foreach(t tst_mainwindowlogin tst_mainwindowparts tst_mainwindowcommands tst_mainwindowviews)
  mp_add_test(${t} SOURCES ${t}.cpp mainwindowparts.h ${PROJECT_SOURCE_DIR}/tests/support/fakecamera.h
              ${PROJECT_SOURCE_DIR}/tests/support/panelfixture.h LIBS mainwindow platform GUI)
endforeach()
