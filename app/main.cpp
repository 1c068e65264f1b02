/*
 * Hands the arguments to app::Main and turns an escaping standard exception into exit code 1.
 */
#include <cstdio>
#include <exception>

#include "app/Runner.hpp"

int main(int argc, char** argv) {
  try {
    return app::Main(std::vector<std::string>(argv, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wallbreak: %s\n", e.what());
    return 1;
  }
}
