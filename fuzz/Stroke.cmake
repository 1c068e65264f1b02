# Fuzz target of the drawing path: pointer sequences on a loaded stage.
quorvel_fuzz(fuzz_stroke SOURCES StrokeFuzz.cpp LIBS app_lib)
