// The one source of a target that only compiles a shared precompiled header
// (cmake/BuildSpeed.cmake); it holds nothing of its own.
