#pragma once
// A Java VM inside a desktop process, for tools and tests of the Java bridge. The JDK allows
// one VM per process, for the life of the process.
#include <string>

namespace eng::java {

// Starts the VM with `classPath` (once) and attaches the bridge to it. A later call with the same
// class path only re-attaches; with another one it raises InvalidOperationError.
void StartEmbeddedJvm(const std::string& classPath);

} // namespace eng::java
