# Light fits and shaped light over whole 1280 x 720 frames, many of them a
# case: a minute on an idle machine, several on one that builds beside it.
mp_add_test(tst_lightfield SOURCES tst_lightfield.cpp LIBS inspection TIMEOUT 900)
