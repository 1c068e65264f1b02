# Fuzz target of the mesh and material loaders (.obj, .mat.json).
quorvel_fuzz(fuzz_mesh_loader SOURCES MeshLoaderFuzz.cpp LIBS engine)
