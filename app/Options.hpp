#pragma once
// The command line of every run, read by one parser from one table of options (app/Options.cpp):
// each option has its value's form and range, the runs it goes with, and its line of --help.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Autoplay.hpp"
#include "app/Certify.hpp"
#include "app/Gallery.hpp"
#include "app/Rating.hpp"
#include "app/Soak.hpp"
#include "app/WindowRun.hpp"

namespace app {

// A command line the program refuses. The text begins with the option ("--stage: ...") and says
// why; the program prints it after "wallbreak: " and exits 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What the command line asks for.
struct RunOptions {
  enum class Mode { Autoplay, Window, Headless, Soak, Showcase, Rate, Gallery, Generate } mode = Mode::Autoplay;
  std::string showcaseDir;  // --showcase DIR
  AutoplayOptions autoplay; // --stage N lands in the stage field of the run that is asked for
  WindowOptions window;
  SoakOptions soak;
  RateOptions rate;
  std::vector<std::string> rateMerge; // --rate --merge FILE...
  std::string rateShow;               // --rate --show STROKE
  GalleryOptions gallery;
  GenerateOptions generate; // --generate
  int frames = 600; // --headless
  std::string replay; // --replay FILE-OR-LINK (with --headless: print the result it reaches)
  int replaySpeed = 1; // --speed N
  bool help = false;
  bool version = false; // --version
};

// Reads the arguments (args[0] is the program). Raises UsageError for an unknown option, a
// missing value or one outside the option's range, an option given to a run it does not go
// with, two runs at once, and --stage N where the build list (assets/project.json) has no stage N.
// Raises std::runtime_error for --stage N when there is no assets folder to read the build list from.
RunOptions ParseArguments(const std::vector<std::string>& args);

// The text of --help, made from the table of options.
std::string UsageText();

// The manual page's synopsis and its options (roff), made from the same table as --help: a line
// per run with the options it takes, then every option with its help line and its runs.
std::string ManualSynopsis();
std::string ManualOptions();

// The name of a run as the command line gives it ("--autoplay", ...).
std::string ModeOption(RunOptions::Mode mode);

} // namespace app
