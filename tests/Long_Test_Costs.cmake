# Read by ctest once the test executables have listed their tests: the long end-to-end run starts
# first, so that the rest of the suite runs beside it instead of waiting for it at the end.
set_tests_properties("GameEndToEnd.AThreeMinuteRunWithGrazesPlaysBackAlikeInThisProgramAndInOneBuiltApart"
                     PROPERTIES COST 10000)
