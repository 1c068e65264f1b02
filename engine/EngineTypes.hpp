#pragma once
// The engine's registration entry point: every engine part's component types, asset loaders and
// enumeration names, in the order the parts build on each other. Programs, tests and benchmarks
// call this (then the toolkit's, the services' and the game's) instead of listing the parts.
namespace eng {
void RegisterEngineTypes();
}
