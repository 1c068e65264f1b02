/*
 * Starts one Java VM in the process, remembers it with its class path, and hands it to the Java
 * bridge. A repeated call skips creation and attaches the remembered VM again.
 */
#include "engine/platform/EmbeddedJvm.hpp"

#include <jni.h>

#include "engine/platform/JavaBridge.hpp"

namespace eng::java {

namespace {
JavaVM* g_embedded = nullptr;
std::string g_classPath;
} // namespace

void StartEmbeddedJvm(const std::string& classPath) {
  if (g_embedded) {
    if (classPath != g_classPath)
      throw InvalidOperationError("an embedded Java VM already runs with class path " + g_classPath);
    JavaBridge::Attach(g_embedded);
    return;
  }
  // JNI takes a plain pointer into this string, so it has to live until JNI_CreateJavaVM returns.
  std::string cp = "-Djava.class.path=" + classPath;
  JavaVMOption options[2];
  options[0].optionString = cp.data();
  options[0].extraInfo = nullptr;
  // Keeps the VM's hands off SIGINT/SIGTERM/SIGQUIT, which belong to the host program.
  options[1].optionString = const_cast<char*>("-Xrs");
  options[1].extraInfo = nullptr;
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = 2;
  args.options = options;
  // An option the VM does not know makes creation fail instead of being skipped.
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jint r = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
  if (r != JNI_OK) throw JavaError("could not start the embedded Java VM (error " + std::to_string(r) + ")");
  // Remembered only after success, so a failed start leaves no VM recorded.
  g_embedded = vm;
  g_classPath = classPath;
  JavaBridge::Attach(vm);
}

} // namespace eng::java
